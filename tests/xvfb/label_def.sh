#!/bin/bash
# A new sheet defined in the real program on a real X server (Xvfb), driven with xdotool as a
# user drives it: Alt+L, a definition typed field by field, Add, the new line selected, OK,
# then Quick, Single, an address and Print; the PDF, read back with pdftotext -bbox, shows the
# label at the new sheet's margins.
#
#   label_def.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb or xdotool
# is not installed.
set -u

MARDEX=${1:?usage: label_def.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)

XVFB_NEEDS="pdftotext"
. "$HERE/common.sh"
printf '[Mardex]\nSaveSerialNumberValue=0\n' > "$WORK/profile/Mardex.ini"
printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$WORK/profile/win.ini"
PDF="$WORK/home/PRNCDLG.pdf"
INI="$WORK/profile/Mardex.ini"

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

MAIN=$(window '^Mardex$') || { echo "FAIL: the main window did not appear"; cat "$WORK/mardex.log"; exit 1; }
sleep 0.5

# ---- Define Label Style: type a definition, Add, select it, OK -------------------------------

xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+l
DLG=$(window '^Define Label Style$') && pass "Alt+L opens Define Label Style" || { fail "no Label dialog"; cat "$WORK/mardex.log"; exit 1; }
xdotool windowfocus --sync "$DLG" 2> /dev/null
sleep 0.3
# The focus starts in Brand; Tab walks the fields in template order: brand, product number,
# columns, rows, height, width, top, left, between columns.
for text in acme l2x4 2 4 2 3.5 .75 .5 .25; do
    xdotool type --delay 20 "$text"
    key Tab
done
shot xvfb_label_def_typed.png
key alt+a
grep -q '^LabelDef0=ACME,L2X4,2,4,2,3.5,1,.25,.75,.5$' "$INI" && pass "Add stores LabelDef0" ||
    fail "Add: $(grep LabelDef "$INI")"

read -r w h <<< "$(size "$DLG")"
clickAt "$DLG" $((40 * w / 306)) $((137 * h / 223)) # the first line of the list
shot xvfb_label_def.png
key alt+o
gone '^Define Label Style$' && pass "OK closes the dialog" || fail "the Label dialog stayed open"

# ---- Quick, Single on the new sheet, printed ------------------------------------------------

xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+q
key i
SHEET=$(window '^Mardex - ACME:L2X4$') && pass "the sheet is titled with the new definition" || {
    fail "no sheet for ACME:L2X4"
    exit 1
}
# Cell 0 on the screen: margins .75 and .5 of an 8 x 11 inch picture, 2 columns of 4 rows.
read -r w h <<< "$(size "$SHEET")"
top=$((h / 11 * 75 / 100)); left=$((w / 8 * 50 / 100)); gap=$((w / 8 * 25 / 100))
cw=$(((w - 2 * left - gap) / 2)); ch=$(((h - 2 * top) / 4))
clickAt "$SHEET" $((left + cw + gap + cw / 2)) $((top + ch + ch / 2)) # cell 3: row 1, column 1
ED=$(window '^Mardex Address Editor$') || fail "the address editor did not open"
xdotool windowfocus --sync "$ED" 2> /dev/null
xdotool type --delay 20 "Smith"
key Return
P=$(window '^Print$') || fail "the Print dialog did not open"
rm -f "$PDF"
xdotool windowfocus --sync "$P" 2> /dev/null
key Return
# The save dialog asks where the PDF goes; Enter takes the name it offers (PRNCDLG.pdf in the
# home folder, which has no Documents folder).
S=$(window '^Save the Labels As$') || fail "the save dialog did not open"
sleep 0.5
xdotool windowfocus --sync "$S" 2> /dev/null
key Return
# The PDF takes its name only when it is complete; a loaded machine may take a while.
for _ in $(seq 900); do [ -s "$PDF" ] && break; sleep 0.1; done
[ -s "$PDF" ] || fail "no PDF was written"

# Cell 3 at 300 dots per inch: x = (.5 + 3.5 + .25) x 300 = 1275, y = (.75 + 2) x 300 = 825;
# the serial number takes the first line, the name the next.
words=$(pdftotext -bbox "$PDF" - | sed -n 's/.*xMin="\([-0-9.]*\)" yMin="\([-0-9.]*\)".*>\(.*\)<\/word>/\3 \1 \2/p' |
    awk '{ printf "%s %d %d\n", $1, $2 * 300 / 72 + 0.5, $3 * 300 / 72 + 0.5 }')
echo "$words" | awk '$1 == "Smith" && $2 >= 1275 && $2 < 1340 && $3 > 825 && $3 < 1000 { ok = 1 } END { exit !ok }' &&
    pass "Smith printed at cell 3 of the new sheet" || fail "Smith not at (1275, 825): $words"
# The serial number ends inside the label, which ends at 1275 + 3.5 x 300 = 2325.
echo "$words" | awk '$1 ~ /QuillSW/ && $2 > 1275 + 600 && $2 < 2325 && $3 >= 825 && $3 < 900 { ok = 1 } END { exit !ok }' &&
    pass "the serial number at the top right of the 3.5 inch label" || fail "serial number: $words"

gone '^Mardex - ACME:L2X4$' || fail "the sheet stayed open"
sleep 0.5

# ---- F1 in the address editor; Esc closes the help window ------------------------------------

xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+q
key i
SHEET=$(window '^Mardex - ACME:L2X4$') || fail "no second sheet"
clickAt "$SHEET" $((left + cw / 2)) $((top + ch / 2))
ED=$(window '^Mardex Address Editor$') || fail "the address editor did not open again"
xdotool windowfocus --sync "$ED" 2> /dev/null
key Tab Tab Tab # Name, Address 1, Address 2, City
key F1
HELP=$(window '^Mardex Help - City$') && pass "F1 in the editor's City field opens its topic" ||
    fail "F1 in the address editor: $(xdotool search --onlyvisible --name 'Mardex Help' getwindowname %@ 2> /dev/null)"
shot xvfb_editor_help.png
if [ -n "${HELP:-}" ]; then
    xdotool windowfocus --sync "$HELP" 2> /dev/null
    key Escape
    gone '^Mardex Help' && pass "Esc closes the help window" || fail "the help window stayed after Esc"
fi
ED=$(window '^Mardex Address Editor$') && xdotool windowfocus --sync "$ED" 2> /dev/null
key Escape
gone '^Mardex Address Editor$' || fail "Esc did not cancel the editor"
gone '^Mardex - ACME:L2X4$' || fail "the sheet stayed open after a cancelled Single"

# ---- Preferences, Serial Number, Settings... at the desktop's font ---------------------------

xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+s
key Up Return # Preferences..., the last item
PREF=$(window '^Mardex Settings$') && pass "Preferences... opens Mardex Settings" || fail "no Mardex Settings"
shot xvfb_settings.png
if [ -n "${PREF:-}" ]; then
    read -r w h <<< "$(size "$PREF")"
    clickAt "$PREF" $((37 * w / 140)) $((72 * h / 113)) # Serial Number
    ON=$(window '^Serial numbering  is currently') && pass "Serial Number opens the serial numbering switch" || fail "no ON_SERIAL"
    shot xvfb_on_serial.png
    if [ -n "${ON:-}" ]; then
        read -r w h <<< "$(size "$ON")"
        clickAt "$ON" $((160 * w / 195)) $((34 * h / 51)) # Settings...
        SET=$(window '^Serial Number Preferences$') && pass "Settings... opens Serial Number Preferences" || fail "no SERIALNUMSET"
        shot xvfb_serialnumset.png
        key Escape
        gone '^Serial Number Preferences$' || fail "Esc did not close Serial Number Preferences"
        xdotool windowfocus --sync "$ON" 2> /dev/null
        key Escape
        gone '^Serial numbering  is currently' || fail "Esc did not close the serial numbering switch"
    fi
    xdotool windowfocus --sync "$PREF" 2> /dev/null
    key Escape
    gone '^Mardex Settings$' || fail "Esc did not close Mardex Settings"
fi
grep -q '^SerialNumber' "$INI" && fail "cancelled dialogs wrote: $(cat "$INI")"

xdotool windowfocus --sync "$MAIN" 2> /dev/null
key alt+f
key x
for _ in $(seq 50); do kill -0 "$MARDEX_PID" 2> /dev/null || break; sleep 0.1; done
kill -0 "$MARDEX_PID" 2> /dev/null && fail "File, Exit did not end the program"

[ $FAILED = 0 ] && echo "PASS: a sheet defined in the Label dialog, selected and printed" || {
    echo "--- mardex output:"
    cat "$WORK/mardex.log"
}
exit $FAILED
