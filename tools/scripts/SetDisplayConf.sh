#!/bin/sh
# Energy saving with nobody in the room: the room display goes dark.
# DPMS puts the monitor to sleep where the X server has it; otherwise the
# screen saver blanks the screen. Needs the X display ($DISPLAY) and xset.
if [ -z "${DISPLAY:-}" ]; then
  echo "SetDisplayConf.sh: no X display (DISPLAY is not set); the display stays on" >&2
  exit 1
fi
if ! command -v xset >/dev/null 2>&1; then
  echo "SetDisplayConf.sh: xset is not installed (package x11-xserver-utils); the display stays on" >&2
  exit 1
fi
if ! state=$(xset q 2>/dev/null); then
  echo "SetDisplayConf.sh: the X display $DISPLAY does not answer; the display stays on" >&2
  exit 1
fi
if printf '%s\n' "$state" | grep -q "DPMS is"; then
  xset +dpms && xset dpms force off || exit 1
  echo "SetDisplayConf.sh: display off (DPMS)"
else
  xset s blank && xset s activate || exit 1
  echo "SetDisplayConf.sh: display blanked (the X server has no DPMS)"
fi
