#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The unpacked package on a desktop as a Chinese user meets it, in an X server
# of its own (Xvfb):
#   desktop_session_test.sh ROOT PICTURES
# ROOT is the unpacked package (usr/ below it), PICTURES the folder the
# pictures of the offer and of the window after it are written to
# (offer-zh.png, window-zh.png), for a person to look at. A preset file is opened with the desktop entry (gio launch, as a file
# manager's double click does); the window must connect as usual (to the port
# it remembers, a virtual unit), offer to load the file, and load it into the
# unit when the offer is taken. On the way: the window's WM_CLASS against the
# entry's StartupWMClass, the window and Qt's own buttons in Chinese, and the
# file types as a desktop resolves them.
set -uo pipefail
root=$(realpath "$1")
pictures=$(realpath "$2")
mkdir -p "$pictures"
scratch=$(mktemp -d)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cleanup() {
  for pid in ${program_pid:-} ${unit_pid:-} ${xvfb_pid:-}; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  # The program gio started, even when no window of it was found: left
  # running, it would take the next run's unit, which comes up on the same
  # pseudo-terminal path it watches.
  [[ -n ${preset:-} ]] && pkill -f -- "t6-control $preset" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

share=$root/usr/share
desktop=$(find "$share/applications" -name '*.desktop')
id=$(basename "$desktop" .desktop)

# A home of its own, and the package's data before the system's. The MIME
# database and the entries' cache are built in the unpacked tree, as the
# shared-mime-info and desktop-file-utils triggers build them on install.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_DATA_DIRS=$share:/usr/share XDG_RUNTIME_DIR=$scratch/runtime PATH=$root/usr/bin:$PATH
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
update-mime-database "$share/mime" || fail "update-mime-database"
update-desktop-database "$share/applications" || fail "update-desktop-database"

# --- file types ------------------------------------------------------------------

preset=$scratch/Hall.dia
cp "$(dirname "$0")/../../fuzz/preset/corpus/defaults.dia" "$preset"
head -c 58405 /dev/zero >"$scratch/All.dat"
# xdg-mime asks the desktop's own tool; GNOME's (gio) reads the shared MIME
# database by name and content, as every desktop does. Without a desktop it
# would ask file(1), which knows no shared-mime-info types.
for case in "$preset application/x-t6-preset" "$scratch/All.dat application/x-t6-bank"; do
  read -r file type <<<"$case"
  found=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file")
  [[ $found == "$type" ]] || fail "xdg-mime query filetype $(basename "$file"): '$found', not $type"
  default=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query default "$type")
  [[ $default == "$id.desktop" ]] || fail "xdg-mime query default $type: '$default', not $id.desktop"
done
# A Dia diagram keeps its type: the preset's glob does not take it over.
printf '<?xml version="1.0"?>\n<dia:diagram xmlns:dia="http://www.lysator.liu.se/~alla/dia/"/>\n' >"$scratch/drawing.dia"
found=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$scratch/drawing.dia")
[[ $found == application/x-dia-diagram ]] || fail "a Dia diagram named .dia resolves to '$found'"

# --- the desktop session ----------------------------------------------------------

# Xvfb picks a free display and names it on the descriptor given.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$scratch/display" || {
  fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  exit 1
}
export DISPLAY=:$display
# A desktop session has no platform override: the test command's offscreen
# one would give the program no window at all.
unset QT_QPA_PLATFORM

# The virtual unit on the port the window remembers from an earlier run.
coproc unit { exec t6sim --baud 0 --log "$scratch/unit.log"; }
# shellcheck disable=SC2154 # unit_PID is set by coproc
unit_pid=$unit_PID
read -r -t 10 unit_port <&"${unit[0]}" || fail "t6sim printed no port"
mkdir -p "$XDG_CONFIG_HOME/$id"
printf '[lastPort]\nlink=serial\ntarget=%s\n' "$unit_port" >"$XDG_CONFIG_HOME/$id/last-port.conf"

# Opened from the entry with the file, in a Chinese session.
LANG=zh_CN.UTF-8 LANGUAGE='' LC_ALL='' gio launch "$desktop" "$preset" >"$scratch/launch.log" 2>&1 ||
  fail "gio launch: $(cat "$scratch/launch.log")"
# The program's shown window whose title matches the pattern $1, waited for up to
# $2 seconds; empty when none.
shown_window() {
  local wid
  for _ in $(seq 1 $(($2 * 5))); do
    for wid in $(xdotool search --onlyvisible --class t6-control 2>/dev/null); do
      # shellcheck disable=SC2053 # $1 is a pattern
      [[ $(xdotool getwindowname "$wid" 2>/dev/null) == $1 ]] && echo "$wid" && return
    done
    sleep 0.2
  done
}
caption=多功能音频处理器
window=$(shown_window "$caption*" 30)
if [[ -z $window ]]; then
  fail "no window titled in Chinese ($caption…) appeared: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' ';')"
  echo "the program: $(pgrep -af -- "t6-control $preset" || echo not running); gio launch said: $(cat "$scratch/launch.log")"
  exit 1
fi
program_pid=$(xdotool getwindowpid "$window")

# The dock's link from the window to the entry.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ -n $wm_class && $wm_class == "$startup_class" ]] ||
  fail "the window's WM_CLASS class is '$wm_class', the entry's StartupWMClass '$startup_class'"

# Connected as usual, then the offer: the box (titled "T6") with Qt's Yes and
# No in Chinese.
offer=$(shown_window T6 60)
# A window is mapped before it is drawn: the picture waits until the box is
# no longer black.
for _ in $(seq 1 50); do
  [[ -n $offer ]] || break
  mean=$(xwd -id "$offer" -silent | xwdtopnm 2>/dev/null | pamsumm -mean -brief 2>/dev/null)
  [[ ${mean%%.*} -gt 8 ]] && break
  sleep 0.2
done
# Each window on its own: the root's picture shows the box black (it is
# drawn in a visual of its own).
xwd -id "$offer" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$pictures/offer-zh.png"
if [[ -z $offer ]]; then
  fail "no offer to load $(basename "$preset") appeared (screen: $pictures/offer-zh.png)"
  exit 1
fi
grep -qE ' -> ([0-9A-F]{2} ){4}8[34] ' "$scratch/unit.log" && fail "the unit was written to before the offer was taken"
# The default button, Yes, takes the offer: the preset and then the system
# record reach the unit (commands 132 and 131).
xdotool windowfocus --sync "$offer" key Return
for _ in $(seq 1 100); do
  grep -qE ' -> ([0-9A-F]{2} ){4}83 ' "$scratch/unit.log" && break
  sleep 0.2
done
grep -qE ' -> ([0-9A-F]{2} ){4}84 ' "$scratch/unit.log" || fail "the preset did not reach the unit (no command 132)"
grep -qE ' -> ([0-9A-F]{2} ){4}83 ' "$scratch/unit.log" || fail "the preset did not reach the unit (no command 131)"
# The window once the transfer's progress box ("数据传输") has gone.
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)) && [[ -n $(shown_window 数据传输 1) ]]; do sleep 0.2; done
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$pictures/window-zh.png"

if ((failures)); then
  echo "$failures desktop session checks failed"
  exit 1
fi
echo "desktop session checks passed (pictures in $pictures)"
