#!/bin/sh
# Brings up the desktop's on-screen keyboard: eekboard, or onboard or
# florence where eekboard is not packaged. A keyboard that already runs is
# left alone (so pressing the button twice gives one keyboard).
if [ -z "${DISPLAY:-}" ]; then
  echo "CheckKeyboard.sh: no X display (DISPLAY is not set)" >&2
  exit 1
fi
for kb in eekboard onboard florence; do
  if command -v "$kb" >/dev/null 2>&1; then
    if command -v pgrep >/dev/null 2>&1 && pgrep -x "$kb" >/dev/null 2>&1; then
      echo "CheckKeyboard.sh: $kb is already running"
      exit 0
    fi
    nohup "$kb" >/dev/null 2>&1 &
    echo "CheckKeyboard.sh: started $kb"
    exit 0
  fi
done
echo "CheckKeyboard.sh: no on-screen keyboard is installed (eekboard, onboard or florence)" >&2
exit 1
