#!/bin/bash
# The label sheet with the keyboard alone, in the real program on a real X server (Xvfb) with a
# window manager (openbox), at a desktop scale of 1 and of 2 (QT_SCALE_FACTOR):
#  - Quick, Multiple by its Alt keys; the arrows move the focus to label 5, Enter opens the
#    editor there, the address is typed, Enter is OK;
#  - Right, Enter and Alt+S (Same as last) put the same address on label 6;
#  - Alt+P prints: Enter in the Print dialog, Enter in the save question, and the PDF holds the
#    address twice, each line inside its label;
#  - a file named in the Print dialog's own file field is where the labels go, with no save
#    question;
#  - the sheet window cannot be made smaller than its picture, nor the Label dialog smaller than
#    its controls.
#
#   keyboard.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb, xdotool or
# openbox is not installed.
set -u

MARDEX=${1:?usage: keyboard.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)
command -v openbox > /dev/null || { echo "SKIP: openbox is not installed (Debian: apt-get install openbox)"; exit 77; }
command -v Xvfb > /dev/null && command -v xdotool > /dev/null ||
    { echo "SKIP: Xvfb or xdotool is not installed"; exit 77; }
for tool in pdftotext xprop; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is needed to check the run"; exit 1; }
done
XVFB_NEEDS=""
STATUS=$(mktemp)
trap 'rm -f "$STATUS"' EXIT

run() {
    local scale=$1
    (
        SCREEN="$((1024 * scale))x$((768 * scale))x24"
        export QT_SCALE_FACTOR=$scale QT_ENABLE_HIGHDPI_SCALING=1
        . "$HERE/common.sh"
        openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
        WM_PID=$!
        trap 'kill "$WM_PID" 2> /dev/null; cleanup' EXIT
        for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q window && break; sleep 0.1; done
        sleep 0.5
        printf '[Mardex]\nInitCols=2\nInitRows=5\nInitWidth=4\nInitHeight=2\nSaveSerialNumberValue=0\n' > "$WORK/profile/Mardex.ini"
        printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$WORK/profile/win.ini"
        mkdir -p "$WORK/home/Documents"
        "$MARDEX" > "$WORK/mardex.log" 2>&1 &
        MARDEX_PID=$!
        MAIN=$(window "^Mardex$") || { fail "no main window at scale $scale"; cat "$WORK/mardex.log"; cat "$WORK/openbox.log"; exit 1; }
        sleep 1
        xdotool windowfocus --sync "$MAIN" 2> /dev/null
        xdotool key Escape # the About panel
        sleep 0.5
        typed() { xdotool type --delay 20 "$1"; }

        # Quick, Multiple; label 5 is the first of the third row: Down, Down.
        xdotool key alt+q; sleep 0.4; xdotool key m; sleep 1
        SHEET=$(window '^Mardex - ') || { fail "no sheet at scale $scale"; exit 1; }
        sleep 0.5
        xdotool key Down; sleep 0.2; xdotool key Down; sleep 0.4
        shot "kb${scale}_focus5.png"
        xdotool key Return
        DLG=$(window '^Mardex Address Editor$') || { fail "Enter on label 5 opened no editor (scale $scale)"; exit 1; }
        sleep 0.5
        typed "Ann Lee"; xdotool key Tab
        typed "1600 Glenarm Place"; xdotool key Tab Tab
        typed "Denver"; xdotool key Tab
        typed "CO"; xdotool key Tab Tab
        typed "80202"
        shot "kb${scale}_editor.png"
        xdotool key Return
        gone '^Mardex Address Editor$' || fail "Enter did not close the editor"
        sleep 0.5
        # Label 6: Right, Enter, Alt+S (Same as last), Enter.
        xdotool key Right; sleep 0.2; xdotool key Return
        window '^Mardex Address Editor$' > /dev/null || fail "no editor on label 6"
        sleep 0.5
        xdotool key alt+s; sleep 0.3
        shot "kb${scale}_same_as_last.png"
        xdotool key Return
        gone '^Mardex Address Editor$' || fail "the second editor stayed"
        sleep 0.5
        shot "kb${scale}_filled.png"
        # Alt+P: the Print dialog, then the save question on the name it offers.
        xdotool key alt+p
        window '^Print$' > /dev/null || { fail "Alt+P showed no Print dialog (scale $scale)"; exit 1; }
        sleep 1
        xdotool key Return
        SAVE=$(window '^Save the Labels As$') || fail "no save question after the Print dialog"
        sleep 0.5
        xdotool windowfocus --sync "$SAVE" 2> /dev/null
        xdotool key Return
        PDF="$WORK/home/Documents/PRNCDLG.pdf"
        for _ in $(seq 100); do [ -s "$PDF" ] && break; sleep 0.1; done
        if [ -s "$PDF" ]; then
            n=$(pdftotext "$PDF" - | grep -c "Denver, CO 80202")
            [ "$n" = 2 ] && pass "scale $scale: the keyboard-only labels 5 and 6 are printed ($n)" ||
                fail "scale $scale: 'Denver, CO 80202' printed $n times, not 2"
            cp "$PDF" "$SHOTS/kb${scale}_labels.pdf"
        else
            fail "scale $scale: no PDF after the keyboard-only print"
        fi
        gone '^Mardex - ' || fail "the sheet stayed after Print"

        # The Print dialog's own file: typed into its file field (Alt+F), it is the file.
        xdotool windowfocus --sync "$MAIN" 2> /dev/null
        xdotool key alt+q; sleep 0.4; xdotool key m; sleep 1
        window '^Mardex - ' > /dev/null || fail "no second sheet"
        sleep 0.5
        xdotool key Return
        window '^Mardex Address Editor$' > /dev/null || fail "no editor on label 1"
        sleep 0.5
        xdotool key alt+s; sleep 0.3; xdotool key Return
        sleep 0.8
        shot "kb${scale}_second_sheet.png"
        xdotool key alt+p
        PRINT=$(window '^Print$') || { fail "no Print dialog for the chosen file"; exit 1; }
        sleep 1
        CHOSEN="$WORK/home/chosen.pdf"
        xdotool key alt+f; sleep 0.3
        xdotool key ctrl+a; typed "$CHOSEN"; sleep 0.3
        shot "kb${scale}_print_to_file.png"
        xdotool key Return
        sleep 1.5
        if xdotool search --onlyvisible --name '^Save the Labels As$' > /dev/null 2>&1; then
            fail "scale $scale: the save question came although the Print dialog named a file"
            xdotool key Escape
        fi
        for _ in $(seq 50); do [ -s "$CHOSEN" ] && break; sleep 0.1; done
        [ -s "$CHOSEN" ] && pdftotext "$CHOSEN" - | grep -q "Ann Lee" &&
            pass "scale $scale: the file typed in the Print dialog holds the label, no second question" ||
            fail "scale $scale: nothing written to the file typed in the Print dialog"

        # The sheet keeps its size: openbox is asked for a smaller one and refuses.
        xdotool windowfocus --sync "$MAIN" 2> /dev/null
        xdotool key alt+q; sleep 0.4; xdotool key m; sleep 1
        SHEET=$(window '^Mardex - ') || fail "no third sheet"
        read -r w0 h0 <<< "$(xdotool getwindowgeometry --shell "$SHEET" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
        xdotool windowsize "$SHEET" $((w0 / 2)) $((h0 / 2)); sleep 0.8
        read -r w1 h1 <<< "$(xdotool getwindowgeometry --shell "$SHEET" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
        [ "$w1" = "$w0" ] && [ "$h1" = "$h0" ] && pass "scale $scale: the sheet stays ${w0}x${h0}" ||
            fail "scale $scale: the sheet went from ${w0}x${h0} to ${w1}x${h1}"
        xdotool key Escape
        gone '^Mardex - ' || fail "Esc left the third sheet open"

        # The Label dialog keeps its size too (its template has a sizing border).
        xdotool windowfocus --sync "$MAIN" 2> /dev/null
        xdotool key alt+l
        LDEF=$(window '^Define Label Style$') || { fail "Alt+L opened no Label dialog"; exit 1; }
        sleep 0.5
        read -r w0 h0 <<< "$(xdotool getwindowgeometry --shell "$LDEF" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
        xdotool windowsize "$LDEF" $((300 * scale)) $((200 * scale)); sleep 0.8
        read -r w1 h1 <<< "$(xdotool getwindowgeometry --shell "$LDEF" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
        shot "kb${scale}_label_dialog.png"
        [ "$w1" = "$w0" ] && [ "$h1" = "$h0" ] && pass "scale $scale: the Label dialog stays ${w0}x${h0}" ||
            fail "scale $scale: the Label dialog went from ${w0}x${h0} to ${w1}x${h1}"
        xdotool windowfocus --sync "$LDEF" 2> /dev/null
        xdotool key Escape
        exit $FAILED
    ) || echo 1 >> "$STATUS"
}

run 1
run 2
[ -s "$STATUS" ] && exit 1
exit 0
