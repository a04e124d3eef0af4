#!/bin/sh
# Every option that `mardex --help` lists is described in the manual page, and so is the
# profile folder. Usage: check_manpage.sh MARDEX MANPAGE
set -u
mardex=$1 page=$2
status=0
options=$("$mardex" --help | grep -oE '^  +(-[A-Za-z], )?--[a-z-]+' | sed 's/.*--/--/')
letters=$("$mardex" --help | grep -oE '^  +-[A-Za-z],' | tr -d ' ,')
[ -n "$options" ] || { echo "no options found in mardex --help"; exit 1; }
for o in $options; do
  escaped=$(printf '%s' "$o" | sed 's/-/\\\\-/g')
  grep -q -- "$escaped" "$page" || { echo "the manual page does not describe $o"; status=1; }
done
for o in $letters; do
  grep -qF -- "\\$o" "$page" || { echo "the manual page does not describe $o"; status=1; }
done
for section in EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH $section" "$page" || { echo "the manual page has no $section"; status=1; }
done
for word in MARDEX_PROFILE_DIR XDG_CONFIG_HOME/mardex "~/.config/mardex" Mardex.ini MHELP.hlp; do
  grep -qF -- "$word" "$page" || { echo "the manual page does not name $word"; status=1; }
done
# It must also be a page man can format without warnings.
if command -v man >/dev/null 2>&1; then
  warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man warns: $warnings"; status=1; }
fi
[ $status -eq 0 ] && echo "the manual page describes all $(echo "$options" | wc -l) options"
exit $status
