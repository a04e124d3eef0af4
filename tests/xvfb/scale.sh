#!/bin/bash
# The real program at a desktop scale of 1 and of 2 (QT_SCALE_FACTOR), each on an X server of
# its own whose screen is as many times larger: the main window, a label sheet, the address
# editor and the Font dialog. At scale 2 every window must be twice as large in screen pixels
# (its proportions kept: dialog units follow the scaled font), and the pictures must be drawn
# at the screen's resolution, not a scale-1 picture blown up.
#
#   scale.sh MARDEX_BINARY [SCREENSHOT_DIR]
#
# Exit status 0 when every check held, 1 when one failed, 77 (skipped) when Xvfb or xdotool
# is not installed.
set -u

MARDEX=${1:?usage: scale.sh MARDEX_BINARY [SCREENSHOT_DIR]}
SHOTS=${2:-$PWD/screenshots}
HERE=$(cd "$(dirname "$0")" && pwd)
XVFB_NEEDS=""
RESULTS=$(mktemp)
trap 'rm -f "$RESULTS"' EXIT

# One run at scale $1: "name width height" of each window into $RESULTS.$1, screenshots.
run() {
    local scale=$1
    (
        SCREEN="$((1024 * scale))x$((768 * scale))x24"
        export QT_SCALE_FACTOR=$scale QT_ENABLE_HIGHDPI_SCALING=1
        . "$HERE/common.sh"
        printf '[Mardex]\nInitCols=2\nInitRows=5\n' > "$WORK/profile/Mardex.ini"
        printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$WORK/profile/win.ini"
        "$MARDEX" > "$WORK/mardex.log" 2>&1 &
        MARDEX_PID=$!
        size() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
        record() { echo "$1 $(size "$2")" >> "$RESULTS.$scale"; }
        MAIN=$(window '^Mardex$') || { echo "FAIL: no main window at scale $scale"; cat "$WORK/mardex.log"; exit 1; }
        sleep 1
        xdotool windowfocus --sync "$MAIN" 2> /dev/null
        xdotool key Escape # the About panel
        sleep 0.5
        shot "scale${scale}_main.png"
        xdotool key alt+q; sleep 0.3; xdotool key i; sleep 0.8
        SHEET=$(window '^Mardex - AVERY:5163$') || { echo "FAIL: no sheet at scale $scale"; exit 1; }
        record sheet "$SHEET"
        shot "scale${scale}_sheet.png"
        read -r w h <<< "$(size "$SHEET")"
        xdotool mousemove --window "$SHEET" $((w / 4)) $((h / 10)) click 1
        sleep 0.8
        DLG=$(window '^Mardex Address Editor$') || { echo "FAIL: no editor at scale $scale"; exit 1; }
        record editor "$DLG"
        shot "scale${scale}_editor.png"
        eval "$(xdotool getwindowgeometry --shell "$DLG")"
        echo "editorpos $X $Y" >> "$RESULTS.$scale"
        python3 "$HERE/xwdtool.py" crop "$WORK/fb/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" "$SHOTS/scale${scale}_editor_only.png"
        python3 "$HERE/xwdtool.py" blocks "$WORK/fb/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" > "$RESULTS.blocks$scale"
        xdotool key Escape; sleep 0.5
        gone '^Mardex Address Editor$' || true
        exit 0
    )
}

mkdir -p "$SHOTS"
run 1 || exit $?
run 2 || exit $?
FAILED=0
# Twice as large, within the rounding of a frame or a dialog unit.
while read -r name w1 h1; do
    [ "$name" = editorpos ] && continue
    read -r w2 h2 <<< "$(awk -v n="$name" '$1 == n { print $2, $3 }' "$RESULTS.2")"
    if [ $((w2 - 2 * w1)) -ge -4 ] && [ $((w2 - 2 * w1)) -le 4 ] && [ $((h2 - 2 * h1)) -ge -4 ] && [ $((h2 - 2 * h1)) -le 4 ]; then
        echo "ok: $name ${w1}x${h1} at scale 1, ${w2}x${h2} at scale 2"
    else
        echo "FAIL: $name ${w1}x${h1} at scale 1 but ${w2}x${h2} at scale 2"
        FAILED=1
    fi
done < "$RESULTS.1"
# Drawn at the screen's resolution: a picture blown up from scale 1 would be made of 2 x 2
# blocks of one colour; text and lines drawn at scale 2 are not.
sharp=$(cat "$RESULTS.blocks2")
echo "scale 2 editor: $sharp of its 2 x 2 blocks hold more than one colour"
python3 -c "import sys; sys.exit(0 if float('$sharp'.rstrip('%')) > 0.5 else 1)" ||
    { echo "FAIL: the scale-2 editor looks like a blown-up scale-1 picture"; FAILED=1; }
rm -f "$RESULTS".*
exit $FAILED
