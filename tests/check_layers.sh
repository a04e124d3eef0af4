#!/bin/sh
# Fails when an application file includes a Qt or libzint header (only platform/ may), or when
# it includes a header of a folder above its own. The floors, from the bottom: common/ and resources/, then
# labeldefs/, print/, prefs/, addresses/, sheet/, shell/ on top; a folder includes from its own
# floor and those below.
cd "$1" || exit 2
status=0
hits=$(grep -rnE '#\s*include\s*[<"](Q[A-Za-z]|zint\.h|qzint\.h)' common shell labeldefs addresses sheet print prefs resources 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Application files include Qt or libzint headers:"
  echo "$hits"
  status=1
fi

floor() {
  case "$1" in
  common | resources) echo 0 ;;
  labeldefs) echo 1 ;;
  print) echo 2 ;;
  prefs) echo 3 ;;
  addresses) echo 4 ;;
  sheet) echo 5 ;;
  shell) echo 6 ;;
  *) echo -1 ;;
  esac
}

upward=$(grep -rnE '^\s*#\s*include\s*"[a-z]+/' common resources labeldefs print prefs addresses sheet shell 2>/dev/null |
  while IFS= read -r line; do
    from=${line%%/*}
    target=$(printf '%s\n' "$line" | sed -E 's/^[^:]*:[0-9]+:\s*#\s*include\s*"([a-z]+)\/.*/\1/')
    to=$(floor "$target")
    [ "$to" -lt 0 ] && continue
    if [ "$to" -gt "$(floor "$from")" ]; then
      printf '%s\n' "$line"
    fi
  done)
if [ -n "$upward" ]; then
  echo "Application files include headers of a higher folder:"
  echo "$upward"
  status=1
fi
[ "$status" -eq 0 ] && echo "layers: platform headers only, and no include from a lower folder into a higher one"
exit "$status"
