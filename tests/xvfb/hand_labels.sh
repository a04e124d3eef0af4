#!/bin/bash
# Labels typed by hand in the real program on a real X server (Xvfb), driven with xdotool as a
# user drives it: Quick, Single, a click on a cell, an address typed into the editor, OK, Print;
# then Multiple with a cell emptied again, and Replicate. Each print goes to the built-in PDF
# printer, and the PDF is read back with pdftotext -bbox.
#
#   hand_labels.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb or xdotool
# is not installed.
set -u

MARDEX=${1:?usage: hand_labels.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)

XVFB_NEEDS="pdftotext"
. "$HERE/common.sh"
# A sheet of 2 columns x 5 rows of 4 x 2 inch labels (the settings' default size), no margins:
# the stored definition of that sheet gives the start-up layout its margins of 0; the built-in
# PDF printer as the default printer, writing into $HOME/PRNCDLG.pdf.
printf '[Mardex]\nInitCols=2\nInitRows=5\nLabelDef0=AVERY,5163,2,5,2,4,1,0,0,0\n' > "$WORK/profile/Mardex.ini"
printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$WORK/profile/win.ini"
PDF="$WORK/home/PRNCDLG.pdf"

"$MARDEX" > "$WORK/mardex.log" 2>&1 &
MARDEX_PID=$!

# ---- Helpers -------------------------------------------------------------------------------

size() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
clickAt() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}
menu() {
    xdotool windowfocus --sync "$MAIN" 2> /dev/null
    xdotool key "alt+$1"
    sleep 0.3
    xdotool key "$2"
    sleep 0.5
}

# Cell k of the sheet (2 columns of 4 x 2 inch labels, no margins) in the sheet of that mode:
# its centre in the sheet's client area.
cellCentre() {
    local w h
    read -r w h <<< "$(size "$1")"
    sheetPlace "$w" "$h" 2 5 4 2 "$3" "$2"
}

# Types the lines into the editor's fields (name, address 1, ...) and presses OK, all with the
# mouse and the keyboard; field positions come from the template's dialog units.
typeAddress() {
    local dlg w h bx by i=0 x y
    dlg=$(window '^Mardex Address Editor$') || { fail "the address editor did not open"; return 1; }
    read -r w h <<< "$(size "$dlg")"
    bx=$((w * 4 / 194)); by=$((h * 8 / 176))
    for text in "$@"; do
        if [ -n "$text" ]; then
            x=$(((73 + 49) * bx / 4)); y=$(((8 + 16 * i + 6) * by / 8))
            clickAt "$dlg" "$x" "$y"
            xdotool type --delay 15 "$text"
        fi
        i=$((i + 1))
    done
    [ -n "${EDITOR_SHOT:-}" ] && shot "$EDITOR_SHOT"
    clickAt "$dlg" $(((78 + 20) * bx / 4)) $(((150 + 7) * by / 8))
    gone '^Mardex Address Editor$' || fail "the editor stayed open after OK"
}

# Confirms the Print dialog with its Print button (Enter), then the save dialog that asks where
# the PDF goes with the name it offers (Enter: PRNCDLG.pdf in the home folder, which has no
# Documents folder), and waits for the PDF.
confirmPrint() {
    local p s
    rm -f "$PDF"
    p=$(window '^Print$') || { fail "the Print dialog did not open"; return 1; }
    xdotool windowfocus --sync "$p" 2> /dev/null
    xdotool key Return
    s=$(window '^Save the Labels As$') || { fail "the save dialog did not open"; return 1; }
    sleep 0.5
    [ -n "${SAVE_SHOT:-}" ] && { shot "$SAVE_SHOT"; SAVE_SHOT=""; }
    xdotool windowfocus --sync "$s" 2> /dev/null
    xdotool key Return
    # The PDF takes its name only when it is complete; a loaded machine may take a while.
    for _ in $(seq 900); do [ -s "$PDF" ] && return 0; sleep 0.1; done
    fail "no PDF was written"
    return 1
}

# Words of the PDF as "text x y" in device units at 300 dots per inch.
words() { pdftotext -bbox "$PDF" - | sed -n 's/.*xMin="\([-0-9.]*\)" yMin="\([-0-9.]*\)".*>\(.*\)<\/word>/\3 \1 \2/p' |
    awk '{ printf "%s %d %d\n", $1, $2 * 300 / 72 + 0.5, $3 * 300 / 72 + 0.5 }'; }

# A word printed at the left edge of cell k's address lines (one average width inside, within
# 5 units), on its line: the count of such words.
countAt() {
    local text=$1 k=$2
    words | awk -v t="$text" -v x0=$(((k % 2) * 1200)) -v y0=$(((k / 2) * 600)) \
        '$1 == t && $2 > x0 && $2 < x0 + 60 && $3 > y0 && $3 < y0 + 200 { n++ } END { print n + 0 }'
}

MAIN=$(window '^Mardex$') || { echo "FAIL: the main window did not appear"; cat "$WORK/mardex.log"; exit 1; }
sleep 0.5
shot xvfb_main.png

# ---- Single --------------------------------------------------------------------------------

menu q i
SHEET=$(window '^Mardex - AVERY:5163$') && pass "Quick, Single opens the sheet" || fail "no sheet after Quick, Single"
read -r x y <<< "$(cellCentre "$SHEET" 5 single)"
clickAt "$SHEET" "$x" "$y"
EDITOR_SHOT=xvfb_editor.png typeAddress "Smith" "Elm" "" "Salem" "IL" "" "12345"
EDITOR_SHOT=
SAVE_SHOT=xvfb_save_dialog.png
confirmPrint && {
    # Cell 5 is row 2, column 1: its origin at (1200, 1200); the serial number takes the first
    # line, the address the lines below.
    [ "$(countAt Smith 5)" = 1 ] && pass "Single: Smith printed at cell 5" || fail "Single: Smith not at cell 5: $(words | tr '\n' ' ')"
    [ "$(countAt Salem, 5)" = 1 ] && pass "Single: the city line printed" || fail "Single: city line missing"
    [ "$(words | grep -c '^\S*QuillSW')" = 1 ] && pass "Single: one serial number" || fail "Single: serial numbers $(words | grep QuillSW)"
}
gone '^Mardex - AVERY:5163$' && pass "the sheet closed after the print" || fail "the Single sheet stayed open"

# ---- Multiple ------------------------------------------------------------------------------

menu q m
SHEET=$(window '^Mardex - AVERY:5163$') || fail "no sheet after Quick, Multiple"
for entry in "0 Ann" "3 Bob" "8 Cid"; do
    read -r k name <<< "$entry"
    read -r x y <<< "$(cellCentre "$SHEET" "$k" multiple)"
    clickAt "$SHEET" "$x" "$y"
    typeAddress "$name" "Road"
done
read -r x y <<< "$(cellCentre "$SHEET" 3 multiple)"
clickAt "$SHEET" "$x" "$y" # the second click empties cell 3, once the question is answered
sleep 0.5
shot xvfb_remove_question.png
window '^Mardex$' > /dev/null
xdotool key Return # Yes
sleep 0.5
shot xvfb_sheet_multiple.png
read -r w h <<< "$(size "$SHEET")"
clickAt "$SHEET" $(sheetPlace "$w" "$h" 2 5 4 2 multiple -1) # Print
confirmPrint && {
    [ "$(countAt Ann 0)" = 1 ] && [ "$(countAt Cid 8)" = 1 ] && pass "Multiple: Ann and Cid printed at their cells" ||
        fail "Multiple: $(words | tr '\n' ' ')"
    [ "$(words | grep -c '^Bob ')" = 0 ] && pass "Multiple: the emptied cell is not printed" || fail "Multiple: Bob printed"
    [ "$(words | grep -c '^\S*QuillSW')" = 2 ] && pass "Multiple: two serial numbers" || fail "Multiple: serial numbers $(words | grep QuillSW)"
}
gone '^Mardex - AVERY:5163$' || fail "the Multiple sheet stayed open after Print"

# ---- Replicate -----------------------------------------------------------------------------

menu q r
SHEET=$(window '^Mardex - AVERY:5163$') || fail "no sheet after Quick, Replicate"
read -r x y <<< "$(cellCentre "$SHEET" 4 replicate)"
clickAt "$SHEET" "$x" "$y"
typeAddress "Dee" "Birch"
confirmPrint && {
    all=1
    for k in 0 1 2 3 4 5 6 7 8 9; do [ "$(countAt Dee "$k")" = 1 ] || all=0; done
    [ $all = 1 ] && pass "Replicate: Dee on every one of the 10 labels" || fail "Replicate: $(words | tr '\n' ' ')"
    serials=$(words | grep -o 'QuillSW[0-9]*' | sort -u | wc -l)
    [ "$serials" = 10 ] && pass "Replicate: 10 different serial numbers" || fail "Replicate: $serials serial numbers"
}
gone '^Mardex - AVERY:5163$' || fail "the Replicate sheet stayed open"

# ---- The main window again, then Exit --------------------------------------------------------

shot xvfb_after.png
menu f x
for _ in $(seq 50); do kill -0 "$MARDEX_PID" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$MARDEX_PID" 2> /dev/null; then
    fail "File, Exit did not end the program (menus disabled?)"
else
    wait "$MARDEX_PID"
    code=$?
    MARDEX_PID=
    [ $code = 0 ] && pass "File, Exit ends the program with status 0" || fail "exit status $code"
fi

[ $FAILED = 0 ] && echo "PASS: labels typed by hand, printed in Single, Multiple and Replicate" || {
    echo "--- mardex output:"
    cat "$WORK/mardex.log"
}
exit $FAILED
