#!/bin/sh
# Runs a command on an X server of its own (Xvfb) whose keyboard has the layouts us, ir
# and de, so that the keyboard layout test reads the locked XKB group back. Without
# Xvfb or setxkbmap the test is skipped (status 77).
command -v xvfb-run >/dev/null && command -v setxkbmap >/dev/null && command -v xauth >/dev/null || exit 77
exec xvfb-run -a -s "-noreset" sh -c 'setxkbmap -layout us,ir,de && "$@"' sh "$@"
