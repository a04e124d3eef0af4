#!/bin/sh
# Fails when an application file includes a Qt or libzint header: only platform/ may.
cd "$1" || exit 2
hits=$(grep -rnE '#\s*include\s*[<"](Q[A-Za-z]|zint\.h|qzint\.h)' common shell labeldefs addresses sheet print prefs resources 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Application files include Qt or libzint headers:"
  echo "$hits"
  exit 1
fi
echo "layers: application files include platform headers only"
