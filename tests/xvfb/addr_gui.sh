#!/bin/bash
# A new user's run of the address file under Xvfb: File, Open (Ctrl+O) in the real window,
# the file typed into the Open dialog, three entries selected by mouse clicks, Print..., the
# Print dialog confirmed on the PDF printer; then the PDF is read back with pdftotext -bbox and
# must hold exactly the three clicked addresses at the positions of cells 0, 1 and 2.
# Usage: tests/xvfb/addr_gui.sh [mardex binary or build folder] [picture folder]
# (needs Xvfb, xdotool, xwd, python3, pdftotext; exits 77 when one is missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# The mardex binary, or a build folder holding it; a second argument keeps the pictures there.
binary=${1:-$here/build-addr/mardex}
[ -d "$binary" ] && binary=$binary/mardex
for tool in Xvfb xdotool xwd xdpyinfo python3 pdftotext; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (Debian: xvfb xdotool x11-apps x11-utils poppler-utils)"; exit 77; }
done
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
shots=${2:-${SHOTS:-$work}}
mkdir -p "$shots"
cleanup() {
    if [ -n "${app:-}" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
    if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    if [ -z "${KEEP:-}" ]; then rm -rf "$work"; fi
    true
}
trap cleanup EXIT
# The visible window of that title, waiting up to 15 s. A search can meet a window that is
# going away (an X error); it is asked again.
waitfor() {
    local id=""
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "FAIL: no window '$1'" >&2
    return 1
}
# A screen dump, and a PNG of it to look at.
shot() {
    xwd -root -silent >"$1.xwd"
    python3 "$here/tests/xvfb/xwdtool.py" png "$1.xwd" "$1.png"
}

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A 2 x 5 sheet of 4 x 2 inch labels without margins as the start-up layout; the PDF printer as
# the default printer, so the Print dialog offers it and writes into the home folder.
mkdir -p "$work/home" "$work/profile"
# The stored definition of the start-up sheet gives it margins of 0.
printf '[Mardex]\nInitCols=2\nInitRows=5\nInitWidth=4\nInitHeight=2\nSaveSerialNumberValue=0\nLabelDef0=AVERY,5163,2,5,2,4,1,0,0,0\n' > "$work/profile/Mardex.ini"
printf '[windows]\ndevice=PDF,MARDEXPDF,FILE:\n' > "$work/profile/win.ini"
cp "$here/tests/fixtures/addresses_25.lbl" "$work/home/people.lbl"
export HOME=$work/home MARDEX_PROFILE_DIR=$work/profile
unset QT_QPA_PLATFORM

"$binary" >"$work/mardex.log" 2>&1 &
app=$!
# Ctrl+O to the main window once it is up; asked again should the first key come too early.
main=""
dialog=""
for _ in $(seq 10); do
    sleep 1
    main=$(xdotool search --onlyvisible --name '^Mardex$' 2>/dev/null | head -1 || true)
    [ -n "$main" ] || continue
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key ctrl+o 2>/dev/null || true
    # Qt's Open dialog: the name field has the focus.
    for _ in $(seq 30); do
        dialog=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -1 || true)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] && break
done
[ -n "$dialog" ] || { echo "FAIL: File, Open showed no dialog"; exit 1; }
sleep 0.5
xdotool type --delay 20 "$work/home/people.lbl"
xdotool key Return

select=$(waitfor '^Mardex File Active $')
sleep 1
eval "$(xdotool getwindowgeometry --shell "$select")"
sx=$X sy=$Y W=$WIDTH H=$HEIGHT
title=$(xdotool getwindowname "$main")
echo "main window title: $title"
case "$title" in *"- Count=25 labels") ;; *) echo "FAIL: main title"; exit 1 ;; esac

# The list starts at (W / 20, 2 x (H / 5)) of the client area. Click its first row, then find the
# row height from the highlighted band in a screenshot.
lx=$((sx + W / 20 + 30)) ly=$((sy + 2 * (H / 5)))
xdotool mousemove "$lx" $((ly + 6)) click 1
sleep 0.5
shot "$shots/after-first-click"
read -r top rh <<<"$(python3 "$here/tests/xvfb/xwdtool.py" band "$shots/after-first-click.xwd" "$lx" "$ly" 120)"
echo "first row: $top px below the list's top, $rh px high"
[ "$rh" -gt 8 ] || { echo "FAIL: no highlighted row found"; exit 1; }
row() { echo $((ly + top + $1 * rh + rh / 2)); }
# Entries in list order are Name01, Name02, ...: click rows 3 and 6, then row 0 off and on again.
xdotool mousemove "$lx" "$(row 3)" click 1
sleep 0.3
xdotool mousemove "$lx" "$(row 6)" click 1
sleep 0.3
xdotool mousemove "$lx" "$(row 0)" click 1
sleep 0.3
xdotool mousemove "$lx" "$(row 0)" click 1
sleep 0.5
shot "$shots/three-selected"
stitle=$(xdotool getwindowname "$select")
echo "selection title: $stitle"
case "$stitle" in "Mardex - :"*" - Addresses selected = 3"|"Mardex - "*" - Addresses selected = 3") ;;
    *) echo "FAIL: selection title"; exit 1 ;; esac

# Print... (the lower row's first button), then the Print dialog's own Print button by Enter.
xdotool mousemove $((sx + W / 20 + W / 10)) $((sy + H / 5 + H / 20)) click 1
waitfor '^Print$' >/dev/null
sleep 1
shot "$shots/print-dialog"
xdotool key Return
for _ in $(seq 100); do [ -f "$HOME/PRNCDLG.pdf" ] && break; sleep 0.1; done
sleep 1
stitle=$(xdotool getwindowname "$select")
echo "selection title after printing: $stitle"
[ -f "$HOME/PRNCDLG.pdf" ] || { echo "FAIL: no PDF"; exit 1; }
[ "$stitle" = "Mardex- AVERY:5163 - Addresses selected = 0" ] || { echo "FAIL: title after printing"; exit 1; }
cp "$HOME/PRNCDLG.pdf" "$shots/printed.pdf"

# Cells 0, 1, 2 of the sheet: x = column x 4 in, y = row x 2 in; each line starts one average
# character width in, the first one line below the serial number.
python3 - "$HOME/PRNCDLG.pdf" <<'PY'
import re, subprocess, sys
html = subprocess.run(["pdftotext", "-bbox", sys.argv[1], "-"], capture_output=True, text=True).stdout
words = [(float(a), float(b), t) for a, b, t in
         re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', html)]
names = [w for w in words if w[2].startswith("Name")]
print("names printed:", [w[2] for w in names])
want = {"Name01": (0, 0), "Name04": (288, 0), "Name07": (0, 144)}
assert sorted(w[2] for w in names) == sorted(want), "not exactly the clicked addresses"
at = {t: (x, y) for x, y, t in names}
for t, (x, y) in at.items():
    cx, cy = want[t]
    # one average width inside its cell's left edge, one line below the serial number
    assert cx < x < cx + 20 and cy < y < cy + 40, (t, x, y)
    street = [w for w in words if w[2] == "Street" + t[4:]][0]
    assert abs(street[0] - x) < 0.5 and street[1] > y, (t, street)
# cells 0 and 1 a label width (4 in) apart, cells 0 and 2 a label height (2 in) apart
assert abs(at["Name04"][0] - at["Name01"][0] - 288) < 0.5 and abs(at["Name04"][1] - at["Name01"][1]) < 0.5
assert abs(at["Name07"][1] - at["Name01"][1] - 144) < 0.5 and abs(at["Name07"][0] - at["Name01"][0]) < 0.5
print("positions:", at)
print("PASS: the PDF holds exactly the three clicked addresses at their cells")
PY
