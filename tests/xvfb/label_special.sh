#!/bin/bash
# Special... in the real Label dialog on a real X server (Xvfb), driven with xdotool as a user
# drives it: the button clicked, a product number typed into the filter, Enter, then Add; twice,
# and then a sheet typed by hand. The profile is read back after each Add: every definition
# stored before stays byte for byte and the new sheet is stored under the next number.
#
#   label_special.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb or xdotool
# is not installed.
set -u

MARDEX=${1:?usage: label_special.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)

XVFB_NEEDS=""
. "$HERE/common.sh"
INI="$WORK/profile/Mardex.ini"
printf '[Mardex]\nSaveSerialNumberValue=0\nLabelDef0=MINE,ABC,2,5,2,4,1,.19,.5,.16\n' > "$INI"
printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$WORK/profile/win.ini"

"$MARDEX" > "$WORK/mardex.log" 2>&1 &
MARDEX_PID=$!

size() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
clickAt() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}
key() {
    xdotool key "$@"
    sleep 0.3
}
# Waits up to 10 seconds for a line of the profile matching the pattern (a loaded machine may
# take a while to act on the keys), then prints it.
stored() {
    for _ in $(seq 100); do grep -q "$1" "$INI" && break; sleep 0.1; done
    grep "$1" "$INI"
}
# The file as it must stand: what it held before, and one line more.
expect() {
    local what=$1
    shift
    stored "^${!#%%=*}=" > /dev/null
    if [ "$(cat "$INI")" = "$(printf '%s\n' "$@")" ]; then pass "$what"; else
        fail "$what: $(cat "$INI")"
    fi
}
# Special... clicked, the filter typed, Enter takes the first sheet the filter keeps.
special() {
    xdotool windowfocus --sync "$DLG" 2> /dev/null
    read -r w h <<< "$(size "$DLG")"
    clickAt "$DLG" $((198 * w / 306)) $((216 * h / 223)) # Special...
    CAT=$(window '^Common Label Sheets$') || { fail "Special... did not open the common sheets"; return; }
    xdotool windowfocus --sync "$CAT" 2> /dev/null
    sleep 0.3
    xdotool type --delay 20 "$1"
    sleep 0.3
    shot "$2"
    key Return
    gone '^Common Label Sheets$' || fail "Enter did not close the common sheets"
}

MAIN=$(window '^Mardex$') || { echo "FAIL: the main window did not appear"; cat "$WORK/mardex.log"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+l
DLG=$(window '^Define Label Style$') && pass "Alt+L opens Define Label Style" || { fail "no Label dialog"; cat "$WORK/mardex.log"; exit 1; }
sleep 0.3

L0='LabelDef0=MINE,ABC,2,5,2,4,1,.19,.5,.16'
special "avery 5160" xvfb_special_5160.png
shot xvfb_special_filled.png
key alt+a
L1=$(stored '^LabelDef1=AVERY,5160,3,10,')
[ -n "$L1" ] || fail "5160 was not stored as LabelDef1: $(cat "$INI")"
expect "Special..., 5160, Enter, Add: LabelDef0 kept, 5160 stored as LabelDef1" \
    '[Mardex]' 'SaveSerialNumberValue=0' "$L0" "$L1"

special "l7160" xvfb_special_l7160.png
key alt+a
L2=$(stored '^LabelDef2=AVERY,L7160,3,7,')
[ -n "$L2" ] || fail "L7160 was not stored as LabelDef2: $(cat "$INI")"
expect "Special..., L7160, Enter, Add: LabelDef0 and LabelDef1 kept, L7160 stored as LabelDef2" \
    '[Mardex]' 'SaveSerialNumberValue=0' "$L0" "$L1" "$L2"

# A sheet typed by hand after them: the focus is back in Brand after Add.
xdotool windowfocus --sync "$DLG" 2> /dev/null
for text in hand h1 2 5 2 4 .5 .16 .19; do
    xdotool type --delay 20 "$text"
    key Tab
done
key alt+a
expect "a sheet typed by hand: stored as LabelDef3, the others kept" \
    '[Mardex]' 'SaveSerialNumberValue=0' "$L0" "$L1" "$L2" 'LabelDef3=HAND,H1,2,5,2,4,1,.19,.5,.16'
shot xvfb_special_list.png

# Three columns of 4 inch labels fit no paper: the message gives the size, nothing is stored.
before=$(cat "$INI")
xdotool windowfocus --sync "$DLG" 2> /dev/null
for text in wide w1 3 5 2 4 .5 .2 .125; do
    xdotool type --delay 20 "$text"
    key Tab
done
key alt+a
BOX=$(window '^ERROR$') && pass "a sheet wider than the paper is refused with a message" ||
    fail "no message for a sheet of 12.45 inches"
shot xvfb_special_too_wide.png
[ -n "${BOX:-}" ] && xdotool windowfocus --sync "$BOX" 2> /dev/null && key Return
gone '^ERROR$' || fail "the message stayed"
[ "$(cat "$INI")" = "$before" ] && pass "the refused sheet stored nothing" || fail "stored: $(cat "$INI")"
key alt+o
gone '^Define Label Style$' && pass "OK closes the dialog" || fail "the Label dialog stayed open"

xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+f
key x
for _ in $(seq 50); do kill -0 "$MARDEX_PID" 2> /dev/null || break; sleep 0.1; done
kill -0 "$MARDEX_PID" 2> /dev/null && fail "File, Exit did not end the program"

[ $FAILED = 0 ] && echo "PASS: sheets of Special... added beside the stored ones" || {
    echo "--- mardex output:"
    cat "$WORK/mardex.log"
}
exit $FAILED
