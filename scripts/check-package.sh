#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package (scripts/package.sh) and checks it as a
# distribution would: lintian, the desktop entry and AppStream validators,
# the licence, the desktop id, the file list against packaging/contents, the
# control fields, the programs and the completion started from the unpacked
# package, a desktop session with it in an X server of its own
# (tests/package/desktop_session_test.sh), and the source package: built by
# dpkg-buildpackage, lintian clean, and the same binary package.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh | tail -n 1)
echo "package: $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# lintian: errors and warnings fail; the notes beneath them are shown.
lintian --info --display-info --fail-on error,warning "$deb" || fail "lintian found errors or warnings"

# The file list: type, mode, owner and path of every entry, against the list
# kept beside the packaging.
# (The top folder "./" is listed by dpkg-deb for debhelper's package only.)
file_list() { dpkg-deb --contents "$1" | awk '$6 != "./" { print $1, $2, $6 }' | sort -k3; }
file_list "$deb" >"$scratch/contents"
if ! diff -u packaging/contents "$scratch/contents"; then
  fail "the package's files differ from packaging/contents (- expected, + found)"
fi

# The control fields: the libraries shlibdeps found (libqt6gui6 brings the
# X11 platform plugin), and one version everywhere a version is written.
version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)
depended_on=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for needed in libc6 libstdc++6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6httpserver6 libqt6websockets6 libqrencode4 libusb-1.0-0 qt6-translations-l10n; do
  grep -qxF "$needed" <<<"$depended_on" || fail "Depends lacks $needed: $depends"
done
project_version=$(sed -n 's/^project(t6-control VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
changelog_version=$(sed -n '1s/^t6-control (\([^)]*\)).*/\1/p' debian/changelog)
[[ $version == "$project_version" ]] || fail "package version $version, project version $project_version"
[[ $changelog_version == "$version" ]] || fail "changelog's latest entry is $changelog_version, package $version"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$scratch/control"
for script in postinst postrm; do
  [[ -x $scratch/control/$script ]] || fail "$script missing or not executable"
  sh -n "$scratch/control/$script" || fail "$script does not parse"
done

desktop=$(find "$root/usr/share/applications" -name '*.desktop')
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
# With the network checks: the metadata names no address that does not resolve.
appstreamcli validate --pedantic --explain "$metainfo" || fail "appstreamcli validate --pedantic: $metainfo"
# The tree as a software centre reads it: component, desktop entry and icons.
appstreamcli validate-tree --pedantic "$root" || fail "appstreamcli validate-tree"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream metadata has no release $version"

# The licence: its text beside the source, named in the copyright file and
# in the metadata.
cmp -s LICENSE /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL-3 text"
copyright=$root/usr/share/doc/t6-control/copyright
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file names no GPL-3+ licence"
grep -q 'all rights reserved' "$copyright" && fail "the copyright file still reserves all rights"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metadata's project licence is not GPL-3.0-or-later"
grep -qE '<metadata_license>(FSFAP|CC0-1.0)</metadata_license>' "$metainfo" || fail "the metadata has no free metadata licence"
# Every source file says its licence in its first lines (data, corpora and
# the Debian folder, which the copyright file covers, aside).
unlabelled=$(git ls-files -- '*.cpp' '*.h' '*.sh' '*.py' '*.cmake' '*CMakeLists.txt' '*.html' '*.1' |
  grep -vE '(^|/)(corpus|data)/' | while read -r f; do
    head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$f"
  done)
[ -z "$unlabelled" ] || fail "source files without an SPDX line: $(tr '\n' ' ' <<<"$unlabelled")"

# One lower-case reverse-DNS id: entry, metadata, icon, MIME definitions
# and the window's app id; no placeholder addresses.
id=$(basename "$desktop" .desktop)
[[ $id =~ ^[a-z0-9]+(\.[a-z0-9]+){2,}$ ]] || fail "desktop id '$id' is not lower-case reverse DNS"
[[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || fail "metadata file $(basename "$metainfo") does not follow $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -qx "Icon=$id" "$desktop" || fail "the entry's icon is not $id"
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "no icon $id.svg"
[[ -f $root/usr/share/mime/packages/$id.xml ]] || fail "no MIME definitions $id.xml"
# (Qt keeps the literal in UTF-16.)
strings -e l "$root/usr/bin/t6-control" | grep -qx "$id" || fail "the program does not know its desktop id $id"
grep -q 'example\|<url\|<screenshot' "$metainfo" && fail "the metadata names a placeholder or remote address"
grep -qF '<modalias>usb:v1A86pE010*</modalias>' "$metainfo" || fail "the metadata does not name the USB bridge's modalias"
for tag in name summary keyword; do
  grep -q "<$tag xml:lang=\"zh_CN\">" "$metainfo" || fail "the metadata has no Chinese $tag"
done
for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]' 'Keywords\[zh_CN\]' StartupWMClass 'MimeType'; do
  grep -q "^$key=" "$desktop" || fail "the entry has no $key"
done
grep -qx 'MimeType=application/x-t6-preset;application/x-t6-bank;' "$desktop" || fail "the entry does not name both file types"

# The programs from the unpacked package, on the system's libraries.
"$root/usr/bin/t6ctl" --help >"$scratch/t6ctl-help" || fail "t6ctl --help"
grep -q '^commands:' "$scratch/t6ctl-help" || fail "t6ctl --help lists no commands"
shown_version=$("$root/usr/bin/t6-control" --version) || fail "t6-control --version"
[[ $shown_version == "t6-control $version" ]] || fail "t6-control --version says '$shown_version', not $version"
"$root/usr/bin/t6sim" --help >/dev/null || fail "t6sim --help"
# The packaged programs at work: t6ctl against the packaged virtual unit, and
# the window drawn off screen against its own.
coproc unit { exec "$root/usr/bin/t6sim" --baud 0; }
read -r -t 10 unit_port <&"${unit[0]}" || fail "t6sim printed no port"
timeout 30 "$root/usr/bin/t6ctl" --port "$unit_port" info >"$scratch/info" || fail "t6ctl info against t6sim"
grep -q "$unit_port" "$scratch/info" || fail "t6ctl info does not name the port"
kill "$unit_PID" && wait "$unit_PID" 2>/dev/null || true
QT_QPA_PLATFORM=offscreen timeout 60 "$root/usr/bin/t6-control" --simulate --screenshot "$scratch/window.png" \
  --page 0 >/dev/null || fail "t6-control --simulate --screenshot"
[[ -s $scratch/window.png ]] || fail "t6-control drew no picture"
# No unit, no picture: the run fails as the manual page says.
status=0
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch/config timeout 60 "$root/usr/bin/t6-control" \
  --screenshot "$scratch/none.png" --port /nonexistent >/dev/null 2>&1 || status=$?
((status == 1)) || fail "t6-control --screenshot without a unit exited $status, not 1"
[[ -e $scratch/none.png ]] && fail "t6-control --screenshot without a unit saved a picture"
# The manual pages are written by hand: each must still name every command
# and option its program's --help lists.
for program in t6-control t6ctl t6sim; do
  MANWIDTH=200 man -l "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null >"$scratch/$program.txt" ||
    fail "man page of $program does not format"
done
while read -r command; do
  grep -qE "^ +t6ctl $command( |$)" "$scratch/t6ctl.txt" || fail "man t6ctl lacks the command $command"
done < <(awk '/^commands:/ { inside = 1; next } /^$/ { inside = 0 } inside && /^  [a-z]/ { print $1 }' "$scratch/t6ctl-help")
for program in t6-control t6ctl t6sim; do
  while read -r option; do
    grep -qF -- "$option" "$scratch/$program.txt" || fail "man $program lacks the option $option"
  done < <("$root/usr/bin/$program" --help | grep -oE '(^|[][ ,])--[a-z][a-z-]*' | tr -d '[] ,' | sort -u)
done
bash tests/package/completion_test.sh "$root/usr/share/bash-completion/completions/t6ctl" "$root/usr/bin/t6ctl" ||
  fail "the installed completion"

# A desktop session: the file types, the entry's WM class, the window in
# Chinese, a preset opened from the entry. Its pictures stay for a person to
# look at.
pictures=$(dirname "$deb")/../pictures
bash tests/package/desktop_session_test.sh "$root" "$pictures" || fail "the desktop session"

# --- the source package ------------------------------------------------------------

# Build-Depends are what the build is given by scripts/install-deps.sh.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed '$d' |
  sed 's/^Build-Depends://; s/([^)]*)//g' | tr ',' '\n' | tr -d ' ' | grep -v '^$' | grep -v '^debhelper-compat$' | sort)
if ! diff -u <(scripts/install-deps.sh --build-depends | sort) <(echo "$build_depends"); then
  fail "debian/control's Build-Depends differ from install-deps.sh --build-depends (- script, + control)"
fi
# dpkg-buildpackage writes beside the source folder: a copy of the checkout's
# files (committed or not, not the ignored ones) below build/.
source_build=build/source
rm -rf "$source_build"
mkdir -p "$source_build/t6-control-$version"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$source_build/t6-control-$version"
if (cd "$source_build/t6-control-$version" && dpkg-buildpackage -us -uc) >"$source_build/build.log" 2>&1; then
  changes=$source_build/t6-control_${version}_$(dpkg --print-architecture).changes
  # The source, the package and its debug symbols.
  lintian --info --display-info --fail-on error,warning "$changes" || fail "lintian on the source package's build"
  source_deb=$source_build/t6-control_${version}_$(dpkg --print-architecture).deb
  ls "$source_build"/t6-control-dbgsym_"$version"_*.deb >/dev/null 2>&1 || fail "no debug symbols package"
  # The same package as CPack's: files, and every control field but the
  # size (the ELF files' layout differs by a few bytes between the builds).
  if ! diff -u "$scratch/contents" <(file_list "$source_deb"); then
    fail "dpkg-buildpackage's package holds other files than scripts/package.sh's (- package.sh, + dpkg-buildpackage)"
  fi
  for field in Package Version Architecture Maintainer Section Priority Recommends Suggests Description; do
    [[ $(dpkg-deb --field "$deb" "$field") == "$(dpkg-deb --field "$source_deb" "$field")" ]] ||
      fail "the two packages' $field fields differ"
  done
  relations() { dpkg-deb --field "$1" Depends | tr ',' '\n' | sed 's/^ *//' | sort; }
  diff -u <(relations "$deb") <(relations "$source_deb") || fail "the two packages' Depends differ"
else
  tail -n 40 "$source_build/build.log"
  fail "dpkg-buildpackage -us -uc (log: $source_build/build.log)"
fi

if ((failures)); then
  echo "$failures package checks failed"
  exit 1
fi
echo "package checks passed: $deb"
