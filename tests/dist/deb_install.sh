#!/bin/sh
# Builds the .deb with cpack, checks it with lintian (no error, no warning) and its AppStream
# metainfo with appstreamcli (each skipped with a message where the tool is missing), installs it with apt-get into a clean Debian 12 root (made once
# with debootstrap and kept in the build folder), runs mardex --version and mardex --print from
# it, and removes it again. Skips (77) with a message when no such root can be had: not root,
# no debootstrap or chroot, or no Debian mirror to fetch from.
# Usage: deb_install.sh BUILD_DIR FIXTURES_DIR
# MARDEX_DEB_ROOT_CACHE names another folder for the kept root and downloaded packages.
set -u
build=$(cd "$1" && pwd) fixtures=$2
cache=${MARDEX_DEB_ROOT_CACHE:-$build/deb-root-cache}
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

command -v cpack >/dev/null 2>&1 || fail "cpack is missing"

# ---- the package ----
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$(dirname "$0")/../../dist/mardex.desktop" || fail "the desktop entry does not validate"
fi
out=$build/deb-package
rm -rf "$out" && mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$out"/mardex_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no mardex_*.deb"
echo "package: $(basename "$deb")"
contents=$(dpkg-deb -c "$deb")
metainfo=$(echo "$contents" | grep -oE '\./usr/share/metainfo/[^ ]+\.metainfo\.xml$' | head -n 1)
[ -n "$metainfo" ] || fail "the package holds no AppStream metainfo in /usr/share/metainfo"
for f in ./usr/bin/mardex ./usr/share/applications/mardex.desktop ./usr/share/man/man1/mardex.1.gz \
         ./usr/share/mardex/MHELP.hlp ./usr/share/mime/packages/mardex.xml \
         ./usr/share/doc/mardex/copyright ./usr/share/doc/mardex/changelog.Debian.gz \
         ./usr/share/icons/hicolor/scalable/apps/mardex.svg \
         ./usr/share/icons/hicolor/16x16/apps/mardex.png ./usr/share/icons/hicolor/48x48/apps/mardex.png \
         ./usr/share/icons/hicolor/256x256/apps/mardex.png; do
  echo "$contents" | grep -q " $f\$" || fail "the package does not hold $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
  echo "$depends" | grep -q "$lib" || fail "Depends does not name $lib"
done

# ---- Debian's and the desktop's rules ----
if command -v lintian >/dev/null 2>&1; then
  echo "lintian $(basename "$deb"):"
  lintian --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1
  lrc=$?
  grep -v 'running with root privileges' "$out/lintian.log"
  [ $lrc -eq 0 ] || fail "lintian finds errors or warnings"
  echo "lintian: no error, no warning"
else
  echo "SKIP (part): lintian is not installed (scripts/deps.sh installs it): the package is not linted"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  unpacked=$out/unpacked
  dpkg-deb -x "$deb" "$unpacked" || fail "cannot unpack $deb"
  appstreamcli validate --no-net "$unpacked/$metainfo" || fail "the AppStream metainfo does not validate"
  grep -q '<launchable type="desktop-id">mardex.desktop</launchable>' "$unpacked/$metainfo" ||
    fail "the metainfo does not name the desktop entry mardex.desktop"
else
  echo "SKIP (part): appstreamcli is not installed (scripts/deps.sh installs appstream): the metainfo is not validated"
fi

[ "$(id -u)" -eq 0 ] || skip "installing into a chroot needs root"
command -v debootstrap >/dev/null 2>&1 || skip "debootstrap is not installed (scripts/deps.sh installs it)"
command -v chroot >/dev/null 2>&1 || skip "chroot is not available"

# ---- the clean root, made once (one bootstrap at a time) ----
mkdir -p "$cache/archives"
exec 9>"$cache/lock"
flock 9
if [ ! -f "$cache/bookworm/.complete" ]; then
  rm -rf "$cache/bookworm"
  echo "making a clean Debian 12 root with debootstrap (once)..."
  if ! debootstrap --variant=minbase bookworm "$cache/bookworm" http://deb.debian.org/debian \
       >"$cache/debootstrap.log" 2>&1; then
    tail -n 5 "$cache/debootstrap.log"
    rm -rf "$cache/bookworm"
    skip "debootstrap could not make a Debian 12 root (no mirror reachable?)"
  fi
  # Its own package files are not needed again.
  rm -f "$cache/bookworm"/var/cache/apt/archives/*.deb
  touch "$cache/bookworm/.complete"
fi

root=$build/deb-root-run
cleanup() { rm -rf "$root"; }
trap cleanup EXIT
rm -rf "$root"
cp -a "$cache/bookworm" "$root" || fail "cannot copy the clean root"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            DEBIAN_FRONTEND=noninteractive "$@"; }
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
# Packages fetched by earlier runs are used again.
cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null
in_root apt-get update -q >"$out/apt-update.log" 2>&1 || { tail -n 5 "$out/apt-update.log"; skip "apt-get update failed in the root (no mirror reachable?)"; }

cp "$deb" "$root/tmp/" && cp "$fixtures/addresses_25.lbl" "$fixtures/addressbook_30.vcf" "$root/tmp/"
name=$(basename "$deb")
echo "apt-get install ./$name"
if ! (cd "$root/tmp" && in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$name") \
     >"$out/apt-install.log" 2>&1; then
  tail -n 20 "$out/apt-install.log"
  fail "apt-get install ./$name failed in the clean root"
fi
cp -n "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null

version=$(in_root mardex --version 2>&1) || fail "mardex --version failed: $version"
echo "mardex --version: $version"
echo "$version" | head -n 1 | grep -qE '^mardex [0-9]+\.[0-9]+\.[0-9]+$' || fail "unexpected version line: $version"
echo "$version" | grep -q '^Copyright (C) ' || fail "mardex --version names no copyright: $version"
in_root man -w mardex >/dev/null 2>&1 || in_root test -f /usr/share/man/man1/mardex.1.gz ||
  fail "the manual page is not installed"

mkdir -p "$root/tmp/profile"
printf '[Mardex]\nLabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\n' >"$root/tmp/profile/Mardex.ini"
for file in addresses_25.lbl addressbook_30.vcf; do
  pdf=/tmp/$file.pdf
  msg=$(in_root env MARDEX_PROFILE_DIR=/tmp/profile mardex --print "/tmp/$file" --output "$pdf" --label-def 0 2>&1)
  rc=$?
  [ $rc -eq 0 ] || fail "mardex --print /tmp/$file exited with $rc: $msg"
  [ -s "$root$pdf" ] || fail "mardex --print /tmp/$file wrote no PDF"
  if command -v pdftotext >/dev/null 2>&1; then
    words=$(pdftotext "$root$pdf" - 2>/dev/null | wc -w)
    [ "$words" -gt 5 ] || fail "the PDF of /tmp/$file holds no labels"
    echo "mardex --print /tmp/$file: $(stat -c %s "$root$pdf") bytes, $words words"
  fi
done
in_root test -f /usr/share/mardex/MHELP.hlp || fail "MHELP.hlp is not in /usr/share/mardex"

in_root apt-get remove -y -q --purge mardex >"$out/apt-remove.log" 2>&1 || { tail -n 10 "$out/apt-remove.log"; fail "apt-get remove mardex failed"; }
in_root test ! -e /usr/bin/mardex || fail "/usr/bin/mardex is still there after the removal"
left=$(in_root dpkg -L mardex 2>/dev/null | while read -r p; do [ -f "$root$p" ] && echo "$p"; done)
[ -z "$left" ] || fail "files left after the removal: $left"
in_root dpkg -s mardex >/dev/null 2>&1 && fail "dpkg still counts mardex as installed"
echo "installed, ran and removed cleanly"
exit 0
