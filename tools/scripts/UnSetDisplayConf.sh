#!/bin/sh
# Someone is in the room (or a capture input is shown): the room display
# comes back on and stays on (no DPMS sleep, no screen saver). Needs the X
# display ($DISPLAY) and xset. It runs at every arrival and login in the
# room, so it says nothing when it worked.
if [ -z "${DISPLAY:-}" ]; then
  echo "UnSetDisplayConf.sh: no X display (DISPLAY is not set); nothing to switch on" >&2
  exit 1
fi
if ! command -v xset >/dev/null 2>&1; then
  echo "UnSetDisplayConf.sh: xset is not installed (package x11-xserver-utils); nothing switched" >&2
  exit 1
fi
if ! state=$(xset q 2>/dev/null); then
  echo "UnSetDisplayConf.sh: the X display $DISPLAY does not answer; nothing switched" >&2
  exit 1
fi
if printf '%s\n' "$state" | grep -q "DPMS is"; then
  xset dpms force on && xset -dpms || exit 1
fi
xset s reset && xset s off || exit 1
