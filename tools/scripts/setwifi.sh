#!/bin/sh
# Joins a Wi-Fi network: setwifi.sh <SSID> <key>
# Prints 1 on standard output when the network is joined, 0 otherwise (the
# client reads only that number). Uses NetworkManager (nmcli). The key is
# handed to nmcli on its standard input, never on a command line, and is
# never printed.
ssid=$1
key=$2
if [ -z "$ssid" ]; then
  echo "setwifi.sh: usage: setwifi.sh <SSID> <key>" >&2
  echo 0
  exit 2
fi
if ! command -v nmcli >/dev/null 2>&1; then
  echo "setwifi.sh: NetworkManager (nmcli) is not installed; cannot join \"$ssid\"" >&2
  echo 0
  exit 1
fi
if [ -n "$key" ]; then
  printf '%s\n' "$key" | nmcli --ask device wifi connect "$ssid" >/dev/null 2>&1
else
  nmcli device wifi connect "$ssid" >/dev/null 2>&1
fi
if [ $? -eq 0 ]; then
  echo 1
else
  echo "setwifi.sh: joining \"$ssid\" failed" >&2
  echo 0
  exit 1
fi
