#!/bin/sh
# Runs one fuzz target for SECONDS (default 30) on a copy of its seed corpus, with leak
# detection on. Fails on a crash, a leak, a failed check or an input that takes over 10 s; the
# input that did it is kept in ARTIFACTS. Prints the run's executions per second and total.
# Usage: run-fuzz.sh TARGET SEEDS [SECONDS] [ARTIFACTS]
set -u
target=$1 seeds=$2 seconds=${3:-30} artifacts=${4:-$(pwd)/fuzz-artifacts}
[ -x "$target" ] || { echo "FAIL: $target was not built"; exit 1; }
target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
seeds=$(cd "$seeds" && pwd)
mkdir -p "$artifacts" && artifacts=$(cd "$artifacts" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
cp "$seeds"/* "$work/corpus/"
cd "$work" || exit 1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$(basename "$target")-" "$work/corpus" > "$work/log" 2>&1
rc=$?
name=$(basename "$target")
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
if [ $rc -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "FAIL: $name stopped with status $rc (input kept in $artifacts)"
  exit 1
fi
grep -E '^#[0-9]+ +DONE' "$work/log" | tail -n 1
echo "$name: $execs executions in $seconds s, $rate per second, corpus $(ls "$work/corpus" | wc -l) inputs"
