#!/bin/sh
# Formats every tracked C++ source with clang-format and .clang-format (in place).
# With --check it changes nothing and fails, naming the files, when a source differs from
# that format; it exits 77 (a skip for ctest) when clang-format is not installed.
cd "$(dirname "$0")/.." || exit 2
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
check=0
[ "$1" = "--check" ] && check=1

if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "format: $CLANG_FORMAT is not installed (scripts/deps.sh installs it); not checked"
  [ $check -eq 1 ] && exit 77
  exit 1
fi

# The tracked sources; outside a git checkout, every source but the build folders.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . \( -path './build*' -o -path './.git' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort
  fi
}

if [ $check -eq 0 ]; then
  list_sources | while IFS= read -r f; do "$CLANG_FORMAT" -i --style=file "$f" || exit 1; done
  exit $?
fi

differ=$(list_sources | while IFS= read -r f; do
  "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f" || echo "$f"
done)
if [ -n "$differ" ]; then
  echo "format: these sources differ from .clang-format (run scripts/format.sh):"
  echo "$differ"
  exit 1
fi
echo "format: every tracked C++ source matches .clang-format"
