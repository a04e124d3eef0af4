#!/bin/bash
# Windows that hold the input, refuse closing, stay above their owner and fit the screen, in
# the real program on a real X server (Xvfb) with a window manager (openbox), clicked and typed
# with xdotool as a user does:
#  - a Quick sheet's frame, title bar included, ends within the screen; Esc closes the sheet;
#  - the main window's close button while a sheet is open changes nothing and brings the
#    sheet forward; a click on the main window leaves the sheet above it;
#  - while the Address Editor is open, the sheet's Print and Fonts... buttons do nothing;
#  - while Print All runs, the main window's Quick menu does nothing, and the PDF has every page;
#  - a message box holds the other windows and shows its caption whole;
#  - File, Open: a typed folder and Enter go into it; the next Open starts in the folder of the
#    last file; each new selection window is placed off the last one;
#  - File, Printer Setup... closed with Esc, then Ctrl+O opens the Open dialog; Ctrl+P opens
#    Printer Setup; Alt+F4 in the help window closes the help only.
#
#   window_manager.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb, xdotool or
# openbox is not installed.
set -u

MARDEX=${1:?usage: window_manager.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)

command -v openbox > /dev/null || { echo "SKIP: openbox is not installed (Debian: apt-get install openbox)"; exit 77; }
XVFB_NEEDS="xprop xwininfo pdfinfo"
. "$HERE/common.sh"

openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2> /dev/null; cleanup' EXIT
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q window && break; sleep 0.1; done

# A 2 x 5 sheet of 4 x 2 inch labels without margins; the PDF printer writes $HOME/PRNCDLG.pdf.
printf '[Mardex]\nInitCols=2\nInitRows=5\nInitWidth=4\nInitHeight=2\nSaveSerialNumberValue=0\n' > "$WORK/profile/Mardex.ini"
printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$WORK/profile/win.ini"
PDF="$WORK/home/PRNCDLG.pdf"
mkdir -p "$WORK/home/lists"
# 20,000 addresses: 2,000 pages, a job that runs for some seconds.
python3 - "$WORK/home/lists/many" << 'PY'
import sys
with open(sys.argv[1], "w") as f:
    for i in range(20000):
        f.write("Person %05d\n%d Long Road\nSpringfield\n\n\n" % (i, i))
PY
cp "$HERE/../fixtures/addresses_25.lbl" "$WORK/home/lists/people.lbl"

"$MARDEX" > "$WORK/mardex.log" 2>&1 &
MARDEX_PID=$!
MAIN=$(window "^Mardex$") || { fail "no main window"; cat "$WORK/mardex.log"; exit 1; }
sleep 1

# ---- Helpers -------------------------------------------------------------------------------

alive() { kill -0 "$MARDEX_PID" 2> /dev/null; }
active() { xdotool getactivewindow 2> /dev/null; }
# The top of the window manager's stacking order.
topmost() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | tail -n1; }
dec() { printf '%d\n' "$1"; }
# Outer rectangle "left top right bottom" of a window: its area and the frame around it.
# (xwininfo without a window id waits for a click: never call it so.)
outer() {
    local x y w h l r t b
    [ -n "$1" ] || { echo "0 0 0 0"; return 1; }
    x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(xwininfo -id "$1" | sed -n 's/.*Width: *//p')
    h=$(xwininfo -id "$1" | sed -n 's/.*Height: *//p')
    read -r l r t b <<< "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
focusMain() { xdotool windowfocus --sync "$MAIN" 2> /dev/null; sleep 0.2; }
menu() { focusMain; xdotool key "alt+$1"; sleep 0.4; xdotool key "$2"; sleep 0.8; }
clickAt() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }
typeLine() { xdotool type --delay 15 "$1"; xdotool key Return; sleep 0.8; }

# ---- A sheet fits the screen and closes with Esc --------------------------------------------

menu q i
SHEET=$(window "^Mardex - ") || { fail "Quick, Single opened no sheet"; exit 1; }
sleep 0.5
shot wm_single_sheet.png
read -r l t r b <<< "$(outer "$SHEET")"
echo "sheet frame: $l $t $r $b"
[ "$t" -eq 40 ] && [ "$b" -le 768 ] && pass "the sheet's frame stands at y 40 and ends within the screen (bottom $b)" \
    || fail "sheet frame from $t to $b on a 768 px screen"
# The lowest cell's bottom edge is on the screen: a black frame line above the sheet's bottom.
cx=$(( (l + r) / 4 ))
found=0
last=$((b < 768 ? b : 768))
# (The picture is to scale: the paper's bottom margin lies under the last row.)
for y in $(seq $((last - 1)) -1 $((last - 150))); do [ "$(pixel "$cx" "$y")" = "0 0 0" ] && { found=$y; break; }; done
[ "$found" -gt 0 ] && pass "the last row of cells is whole (its bottom edge at y $found)" || fail "no bottom edge of the last row"
xdotool windowfocus --sync "$SHEET" 2> /dev/null
xdotool key Escape
gone "^Mardex - " && pass "Esc closes the sheet" || fail "Esc left the sheet open"

# ---- Closing a disabled window; an owned window stays above its owner ------------------------

menu q m
SHEET=$(window "^Mardex - ") || { fail "Quick, Multiple opened no sheet"; exit 1; }
sleep 0.5
# The main window's close button: the top right corner of its title bar.
xdotool mousemove 1014 9 click 1
sleep 1
alive && pass "the close button of the disabled main window leaves the program running" || fail "the program ended"
window "^Mardex - " > /dev/null && pass "the sheet is still open" || fail "the sheet went"
[ "$(active)" = "$SHEET" ] && pass "the sheet came forward" || fail "active window $(active), not the sheet"
alive || exit 1
xdotool mousemove 60 600 click 1
sleep 0.6
[ "$(dec "$(topmost)")" = "$SHEET" ] && pass "a click on the main window leaves the sheet above it" \
    || fail "the sheet dropped behind (top: $(topmost))"
shot wm_sheet_above_main.png

# ---- The Address Editor holds the sheet -----------------------------------------------------

read -r l t r b <<< "$(outer "$SHEET")"
width() { [ -n "$1" ] && xwininfo -id "$1" | sed -n 's/.*Width: *//p'; }
height() { [ -n "$1" ] && xwininfo -id "$1" | sed -n 's/.*Height: *//p'; }
sw=$(width "$SHEET")
sh=$(height "$SHEET")
clickAt "$SHEET" $((sw / 4)) $((sh / 12))
EDITOR=$(window "^Mardex Address Editor$") || fail "a cell click opened no editor"
# The buttons stand under the paper: Print at the left, Fonts... at the right.
clickAt "$SHEET" $(sheetPlace "$sw" "$sh" 2 5 4 2 multiple -1)
clickAt "$SHEET" $(sheetPlace "$sw" "$sh" 2 5 4 2 multiple -3)
sleep 1
shot wm_editor_holds_sheet.png
if xdotool search --onlyvisible --name "^(Print|Font)$" > /dev/null 2>&1; then
    fail "the sheet's buttons acted while the editor was open"
    xdotool key Escape; sleep 0.5
else
    pass "the sheet's Print and Fonts... do nothing while the editor is open"
fi
xdotool windowfocus --sync "$EDITOR" 2> /dev/null
xdotool key Escape
gone "^Mardex Address Editor$" || fail "Esc left the editor open"
xdotool windowfocus --sync "$SHEET" 2> /dev/null
xdotool key Escape
gone "^Mardex - " || fail "the sheet did not close"

# ---- File, Open: into a typed folder; the next Open starts in the last file's folder --------

focusMain
xdotool key ctrl+o
OPEN=$(window "^Open$") || fail "Ctrl+O opened no dialog"
sleep 0.8
typeLine "$WORK/home/lists"
shot wm_open_into_folder.png
# Only a name within the folder now: "many" has no dot and is shown under ALL Files.
typeLine "many"
SELECT=$(window "^Mardex File Active ") && pass "a typed folder and Enter go into it; a name there opens" \
    || { fail "the typed folder was not entered"; xdotool key Escape; }
sleep 1
read -r l1 t1 r1 b1 <<< "$(outer "$SELECT")"
[ "$b1" -le 768 ] && pass "the selection window ends within the screen" || fail "selection window bottom $b1"

# ---- Print All holds the whole program; the job prints every page ---------------------------

[ -n "$SELECT" ] || { fail "no selection window to go on with"; exit 1; }
SW=$(width "$SELECT")
SH=$(height "$SELECT")
rm -f "$PDF"
clickAt "$SELECT" $((SW / 20 + SW / 5 + SW / 10 + SW / 10)) $((SH / 5 + SH / 20))
window "^Print$" > /dev/null || fail "Print All... showed no Print dialog"
sleep 1
xdotool key Return
# The save dialog asks where the PDF goes; Enter takes the name it offers in the home folder.
SAVE=$(window "^Save the Labels As$") || fail "the save dialog did not open"
sleep 0.5
xdotool windowfocus --sync "$SAVE" 2> /dev/null
xdotool key Return
window "^Mardex Printing...$" > /dev/null || fail "no printing dialog"
# While the job runs: Quick, Single from the main window's menu, by mouse and by keys.
xdotool mousemove 108 30 click 1
sleep 0.3
xdotool mousemove 130 72 click 1
menu q i
sleep 0.5
shot wm_printing_holds.png
if xdotool search --onlyvisible --name "^Mardex - AVERY" > /dev/null 2>&1; then
    fail "a sheet opened while the job ran"
else
    pass "the main window's menu does nothing while the job runs"
fi
for _ in $(seq 600); do
    xdotool search --onlyvisible --name "^Mardex Printing...$" > /dev/null 2>&1 || break
    sleep 0.1
done
for _ in $(seq 100); do [ -f "$PDF" ] && break; sleep 0.1; done
pages=$(pdfinfo "$PDF" 2> /dev/null | sed -n 's/^Pages: *//p')
[ "${pages:-0}" = 2000 ] && pass "the PDF holds all 2,000 pages" || fail "the PDF holds ${pages:-no} pages, not 2,000"
for w in $(xdotool search --onlyvisible --name "^Mardex - AVERY" 2> /dev/null); do
    xdotool windowfocus --sync "$w" 2> /dev/null; xdotool key Escape; sleep 0.5
done

# ---- A message box holds the input and shows its caption whole ------------------------------

clickAt "$SELECT" $((SW / 20 + SW / 10)) $((SH / 5 + SH / 20)) # Print... with nothing selected
BOX=$(window "^Print Error$") || { fail "no Print Error message"; exit 1; }
sleep 0.5
clickAt "$SELECT" $((SW / 20 + SW / 10)) $((SH / 20 + SH / 20)) # Close, under the message
shot wm_print_error.png
xdotool getwindowname "$SELECT" > /dev/null 2>&1 && pass "the selection window's Close does nothing under the message" \
    || fail "the selection window closed under the message"
bw=$(width "$BOX")
[ "$bw" -ge 220 ] && pass "the Print Error box is $bw px wide" || fail "the Print Error box is only $bw px wide"
xdotool windowfocus --sync "$BOX" 2> /dev/null
xdotool key Return
gone "^Print Error$" || fail "the message stayed"

focusMain
xdotool key ctrl+o
window "^Open$" > /dev/null || fail "the second Ctrl+O opened no dialog"
sleep 0.8
typeLine "people.lbl"
SECOND=""
for _ in $(seq 50); do
    SECOND=$(xdotool search --onlyvisible --name "^Mardex File Active " 2> /dev/null | grep -v "^$SELECT$" | head -n1)
    [ -n "$SECOND" ] && break
    sleep 0.1
done
[ -n "$SECOND" ] && pass "the next Open starts in the folder of the last file" || { fail "people.lbl was not found there"; xdotool key Escape; }
if [ -n "$SECOND" ]; then
    sleep 0.5
    read -r l2 t2 r2 b2 <<< "$(outer "$SECOND")"
    [ "$l2 $t2" != "$l1 $t1" ] && pass "the new selection window is placed off the last one ($l2,$t2 / $l1,$t1)" \
        || fail "the new selection window covers the last one exactly"
    shot wm_two_selection_windows.png
fi

# ---- Keys: Printer Setup by menu and Esc, then Ctrl+O; Ctrl+P; Alt+F4 in the help ----------

focusMain
# The File menu opens on Open; one Down is Printer Setup... (the separator is passed over).
xdotool key alt+f; sleep 0.4; xdotool key Down Return
window "^Print Setup$" > /dev/null || fail "File, Printer Setup... opened nothing"
sleep 0.8
xdotool key Escape
gone "^Print Setup$" || fail "Esc left Printer Setup open"
sleep 0.5
xdotool key ctrl+o
window "^Open$" > /dev/null && pass "after Printer Setup closed with Esc, Ctrl+O opens the Open dialog" \
    || fail "Ctrl+O did nothing after Printer Setup"
xdotool key Escape
gone "^Open$"
sleep 0.5
xdotool key ctrl+p
window "^Print Setup$" > /dev/null && pass "Ctrl+P opens Printer Setup" || fail "Ctrl+P did nothing"
xdotool key Escape
gone "^Print Setup$"
sleep 0.5
focusMain
xdotool key F1
HELP=$(window "^Mardex Help") || fail "F1 opened no help"
sleep 0.5
xdotool windowfocus --sync "$HELP" 2> /dev/null
xdotool key alt+F4
sleep 1
alive && pass "Alt+F4 in the help window leaves the program running" || fail "Alt+F4 in the help ended the program"
gone "^Mardex Help" && pass "Alt+F4 closes the help window" || fail "the help window stayed"

kill "$MARDEX_PID" 2> /dev/null
exit $FAILED
