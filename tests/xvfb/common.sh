# Shared by the Xvfb runs of the real program: sourced after MARDEX, SHOTS and HERE are set.
# Checks the tools, starts an X server of its own with its screen in a file, and offers the
# helpers the runs use: window and gone (by title pattern), shot (the screen as a PNG), pixel.

for tool in Xvfb xdotool; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not installed (Debian: apt-get install xvfb xdotool)"
        exit 77
    fi
done
for tool in python3 $XVFB_NEEDS; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is needed to check the run"; exit 1; }
done

WORK=$(mktemp -d)
XVFB_PID=
MARDEX_PID=
cleanup() {
    [ -n "$MARDEX_PID" ] && kill "$MARDEX_PID" 2> /dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
pass() { echo "ok: $*"; }

mkdir -p "$WORK/fb" "$WORK/profile" "$WORK/home" "$SHOTS"
exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 "${SCREEN:-1024x768x24}" -fbdir "$WORK/fb" -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
export QT_QPA_PLATFORM=xcb
export MARDEX_PROFILE_DIR="$WORK/profile" HOME="$WORK/home"
# A CUPS server address of this run's own (nothing listens there): the run prints on the PDF
# printer and never meets the queues or the CUPS test of another run on this machine.
export CUPS_SERVER="$WORK/cups.sock"

# The id of the first visible window whose title matches the pattern, waiting up to 10 seconds.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# Waits up to 10 seconds for every window of that title pattern to go away.
gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# The screen as it stands, as a PNG in $SHOTS.
shot() {
    python3 "$HERE/xwdtool.py" png "$WORK/fb/Xvfb_screen0" "$SHOTS/$1" && echo "screenshot: $SHOTS/$1"
}
# The colour of one pixel of the screen, as "r g b".
pixel() { python3 "$HERE/xwdtool.py" pixel "$WORK/fb/Xvfb_screen0" "$1" "$2"; }
# Where the label sheet's picture to scale puts a place, as "x y" in its client area of W x H:
#   sheetPlace W H COLUMNS ROWS LABEL_W LABEL_H MODE K
# for a sheet without margins or gaps on Letter paper; MODE is single, multiple or replicate;
# K >= 0 is the centre of cell K, -1, -2 and -3 the centres of Print, Close and Fonts....
sheetPlace() {
    python3 - "$@" << 'PY'
import sys
w, h, cols, rows = (int(v) for v in sys.argv[1:5])
lw, lh = float(sys.argv[5]), float(sys.argv[6])
mode, k = sys.argv[7], int(sys.argv[8])
band = max(h // 10, 1) if mode == "multiple" else 0
pw, ph = max(8.5, cols * lw), max(11.0, rows * lh)
ppi = min(w / pw, (h - band) / ph)
left = max(0, (w - round(pw * ppi)) // 2)
if k >= 0:
    x = left + round((k % cols) * lw * ppi) + round(lw * ppi) // 2
    y = round((k // cols) * lh * ppi) + round(lh * ppi) // 2
else:
    bw = w // 4; s = bw // 4; bh = max(band * 2 // 3, 1); top = round(ph * ppi) + band // 6
    x = [s, 2 * s + bw, 2 * bw + 3 * s][-k - 1] + bw // 2
    y = top + bh // 2
print(x, y)
PY
}
