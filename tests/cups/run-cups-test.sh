#!/bin/sh
# Prints through a real CUPS server: starts cupsd with a configuration of its own (its own
# socket, spool and state in a temporary folder), adds four cups-pdf queues (the cups-pdf PPD:
# no hardware margins, A4; tests/cups/margins.ppd: margins, Letter, 600 dpi; and two made from
# it: no margins, Letter, 300 dpi, and margins, A4, 1200 dpi), runs the check program given as
# $1 (it prints from Mardex and reads back the PDFs that cups-pdf wrote), and stops the server.
# Fails loudly when cupsd cannot start: it never passes without printing.
set -u
CHECK="$1"
NAME="mardexcheck$$"
MNAME="mardexmargins$$"
LNAME="mardex300$$"
HNAME="mardex1200$$"
HERE=$(cd "$(dirname "$0")" && pwd)
fail() { echo "CUPS TEST FAILED: $*"; exit 1; }

if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1 ||
   [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing cups and printer-driver-cups-pdf"
    apt-get update >/dev/null 2>&1
    DEBIAN_FRONTEND=noninteractive apt-get install -y cups cups-client cups-bsd printer-driver-cups-pdf \
      poppler-utils >/dev/null 2>&1 || fail "could not install cups and printer-driver-cups-pdf"
  else
    fail "cups and printer-driver-cups-pdf are not installed (run scripts/deps.sh)"
  fi
fi
[ "$(id -u)" -eq 0 ] || fail "the cups-pdf backend only runs for root: run this test as root"

D=$(mktemp -d /tmp/mardex-cups.XXXXXX) || fail "no temporary folder"
chmod 755 "$D"
mkdir -p "$D/etc/ppd" "$D/spool" "$D/tmp" "$D/cache" "$D/state" "$D/log" "$D/out" "$D/mout" \
  "$D/lout" "$D/hout" "$D/pdfspool"
chmod 777 "$D/out" "$D/mout" "$D/lout" "$D/hout" "$D/pdfspool"
chmod 1777 "$D/tmp"
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -f "/etc/cups/cups-pdf-$NAME.conf" "/etc/cups/cups-pdf-$MNAME.conf" \
    "/etc/cups/cups-pdf-$LNAME.conf" "/etc/cups/cups-pdf-$HNAME.conf"
  rm -rf "$D"
}
trap cleanup EXIT INT TERM

cat > "$D/etc/cupsd.conf" <<CONF
Listen $D/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
cat > "$D/etc/cups-files.conf" <<CONF
ServerRoot $D/etc
RequestRoot $D/spool
TempDir $D/tmp
CacheDir $D/cache
StateDir $D/state
ErrorLog $D/log/error_log
AccessLog $D/log/access_log
PageLog $D/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
Sandboxing Relaxed
SystemGroup root
CONF
# The queue's own cups-pdf settings: its PDFs go into our folder.
cat > "/etc/cups/cups-pdf-$NAME.conf" <<CONF
Out $D/out
AnonDirName $D/out
Spool $D/pdfspool
Grp root
Label 0
CONF
for q in "$MNAME:mout" "$LNAME:lout" "$HNAME:hout"; do
  cat > "/etc/cups/cups-pdf-${q%%:*}.conf" <<CONF
Out $D/${q#*:}
AnonDirName $D/${q#*:}
Spool $D/pdfspool
Grp root
Label 0
CONF
done
# The two queues made from margins.ppd: the whole page at 300 dpi on Letter, and the margins at
# 1200 dpi on A4.
sed -e '/^\*HWMargins/d' -e 's/"18 36 594 756"/"0 0 612 792"/' -e 's/"18 36 577 806"/"0 0 595 842"/' \
  -e 's/600dpi/300dpi/g' -e 's/600 DPI/300 DPI/' -e 's/HWResolution\[600 600\]/HWResolution[300 300]/' \
  -e 's/Generic Margins Printer/Generic Whole Page Printer/' \
  "$HERE/margins.ppd" > "$D/whole300.ppd"
sed -e 's/^\*DefaultPageSize: Letter/*DefaultPageSize: A4/' -e 's/^\*DefaultPageRegion: Letter/*DefaultPageRegion: A4/' \
  -e 's/^\*DefaultImageableArea: Letter/*DefaultImageableArea: A4/' \
  -e 's/^\*DefaultPaperDimension: Letter/*DefaultPaperDimension: A4/' \
  -e 's/600dpi/1200dpi/g' -e 's/600 DPI/1200 DPI/' -e 's/HWResolution\[600 600\]/HWResolution[1200 1200]/' \
  "$HERE/margins.ppd" > "$D/margins1200.ppd"

cupsd -f -c "$D/etc/cupsd.conf" -s "$D/etc/cups-files.conf" >"$D/log/cupsd.out" 2>&1 &
PID=$!
i=0
while [ ! -S "$D/cups.sock" ]; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 "$PID" 2>/dev/null; then
    echo "cupsd could not start:"
    cat "$D/log/cupsd.out" "$D/log/error_log" 2>/dev/null
    PID=""
    fail "cupsd did not start, nothing was printed"
  fi
  sleep 0.1
done
export CUPS_SERVER="$D/cups.sock"
lpadmin -p "$NAME" -E -v "cups-pdf:/$NAME" -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ||
  fail "could not add the cups-pdf queue"
lpadmin -p "$MNAME" -E -v "cups-pdf:/$MNAME" -P "$HERE/margins.ppd" ||
  fail "could not add the queue with margins"
lpadmin -p "$LNAME" -E -v "cups-pdf:/$LNAME" -P "$D/whole300.ppd" ||
  fail "could not add the 300 dpi queue"
lpadmin -p "$HNAME" -E -v "cups-pdf:/$HNAME" -P "$D/margins1200.ppd" ||
  fail "could not add the 1200 dpi queue"
lpadmin -d "$NAME" || fail "could not make the queue the default"
echo "cupsd running (pid $PID) on $CUPS_SERVER with queues $NAME, $MNAME, $LNAME and $HNAME"

QT_QPA_PLATFORM=offscreen "$CHECK" "$NAME" "$D/out" "$MNAME" "$D/mout" "$LNAME" "$D/lout" \
  "$HNAME" "$D/hout"
rc=$?
if [ $rc -ne 0 ]; then
  echo "--- cups error log ---"
  cat "$D/log/error_log" 2>/dev/null | tail -40
  fail "the check program failed ($rc)"
fi
echo "CUPS test passed"
