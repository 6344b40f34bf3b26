#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as a
# distribution would: lintian, the desktop entry and AppStream validators,
# the file list against packaging/debian/contents, the control fields, and
# the programs and the completion started from the unpacked package.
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
dpkg-deb --contents "$deb" | awk '{ print $1, $2, $6 }' | sort -k3 >"$scratch/contents"
if ! diff -u packaging/debian/contents "$scratch/contents"; then
  fail "the package's files differ from packaging/debian/contents (- expected, + found)"
fi

# The control fields: the libraries shlibdeps found (libqt6gui6 brings the
# X11 platform plugin), and one version everywhere a version is written.
version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)
depended_on=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for needed in libc6 libstdc++6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6httpserver6 libqt6websockets6 libqrencode4 libusb-1.0-0; do
  grep -qxF "$needed" <<<"$depended_on" || fail "Depends lacks $needed: $depends"
done
project_version=$(sed -n 's/^project(t6-control VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
changelog_version=$(sed -n '1s/^t6-control (\([^)]*\)).*/\1/p' packaging/debian/changelog)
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
# Validation needs no network: the screenshots' addresses are not fetched.
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate: $metainfo"
# The tree as a software centre reads it: component, desktop entry and icons.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream metadata has no release $version"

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

if ((failures)); then
  echo "$failures package checks failed"
  exit 1
fi
echo "package checks passed: $deb"
