#!/bin/bash
# The main window in the real program on a real X server (Xvfb), clicked with xdotool as a user
# clicks it: it fills the screen with the About panel; Info, About hides the panel and shows it
# again; Settings, Bar Code... opens the Postal Bar Code dialog, which Esc closes; F1 opens the help
# contents, F1 in an open menu the topic of the last command; a second start is turned away;
# File, Exit ends the program.
#
#   main_window.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb or xdotool
# is not installed.
set -u

MARDEX=${1:?usage: main_window.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)

XVFB_NEEDS=""
. "$HERE/common.sh"

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }

"$MARDEX" > "$WORK/mardex.log" 2>&1 &
MARDEX_PID=$!
MAIN=$(window "^Mardex$") || { fail "no main window"; cat "$WORK/mardex.log"; exit 1; }
sleep 1
geometry=$(xdotool getwindowgeometry --shell "$MAIN" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')
[ "$geometry" = "1024 768 " ] && pass "the main window fills the screen" || fail "main window size $geometry"
shot main_about.png
# The picture's frame at (10, 10) of the client area, below the menu bar; grey beside it.
found=0
for y in $(seq 20 45); do
    if [ "$(pixel 10 "$y")" = "0 0 0" ] && [ "$(pixel 5 "$y")" = "192 192 192" ]; then found=$y; break; fi
done
[ "$found" -gt 0 ] && pass "About picture at (10, 10) of the client area (screen y $found)" || fail "no About picture"
top=$((found - 10))
[ "$(pixel 15 $((top + 15)))" = "0 128 128" ] && pass "the picture is shown" || fail "no picture inside the frame"
probe_y=$((top + 15)) # teal, at the picture's top left

# Info, About: the panel goes, and comes back.
click 214 8
click 230 30
[ "$(pixel 15 "$probe_y")" = "192 192 192" ] && pass "About hides the panel" || fail "panel still shown"
shot main_no_about.png
click 214 8
click 230 30
sleep 0.5
shot main_about_again.png
[ "$(pixel 15 "$probe_y")" = "0 128 128" ] && pass "About shows it again" || fail "panel not back"

# Settings, Bar Code...: the Postal Bar Code dialog; Esc closes it and the main window works
# again.
click 164 8
click 190 72
sleep 0.5
shot bar_code.png
box=$(xdotool search --onlyvisible --name "^Postal Bar Code$" 2> /dev/null | head -n1)
[ -n "$box" ] && pass "Bar Code... opens the Postal Bar Code dialog" || fail "no Postal Bar Code dialog"
xdotool key Escape
sleep 0.5
gone "^Postal Bar Code$" && pass "Esc closes the dialog" || fail "dialog still open"

# F1 in an open menu: the topic of the last command (Bar Code); F1 in the window: the contents.
click 108 8
xdotool key F1
window "^Mardex Help - Bar Code$" > /dev/null && pass "F1 in a menu opens the topic of the last command" \
    || fail "F1 in a menu: $(xdotool search --onlyvisible --name 'Mardex Help' getwindowname 2> /dev/null)"
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$MAIN" 2> /dev/null
xdotool key F1
window "^Mardex Help - Contents$" > /dev/null && pass "F1 opens the help contents" || fail "F1: no contents"
shot help.png

# A second start is turned away and leaves this one alone.
"$MARDEX" > "$WORK/second.log" 2>&1 &
SECOND=$!
for _ in $(seq 50); do kill -0 "$SECOND" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$SECOND" 2> /dev/null; then
    # Its message box waits for OK.
    window "^Unfavorable karmic flux$" > /dev/null && pass "a second start shows its message" \
        || fail "second start: no message"
    xdotool key Return
    for _ in $(seq 50); do kill -0 "$SECOND" 2> /dev/null || break; sleep 0.1; done
fi
wait "$SECOND"
code=$?
[ "$code" -ne 0 ] && pass "the second start ends (exit code $code)" || fail "the second start ran"
kill -0 "$MARDEX_PID" 2> /dev/null && pass "the first one still runs" || fail "the first one ended"

# File, Exit.
xdotool windowfocus --sync "$MAIN" 2> /dev/null
click 20 8
click 45 77
for _ in $(seq 50); do kill -0 "$MARDEX_PID" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$MARDEX_PID" 2> /dev/null; then
    fail "File, Exit did not end the program"
else
    wait "$MARDEX_PID"
    code=$?
    MARDEX_PID=
    [ "$code" -eq 0 ] && pass "File, Exit ends the program with exit code 0" || fail "exit code $code"
fi

exit $FAILED
