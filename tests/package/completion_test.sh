#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of t6ctl against a real t6ctl, in a folder of preset
# files:  completion_test.sh COMPLETION_FILE T6CTL
set -uo pipefail
completion=$(realpath "$1") t6ctl=$(realpath "$2")
# shellcheck source=/dev/null
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch one.dia TWO.DIA 'with blank.dia' bank.dat OLD.DAT notes.txt
mkdir folder

failures=0

# The words offered for a command line; a line that ends in a blank
# completes an empty word.
complete_line() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$t6ctl
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _t6ctl
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

# exact LINE WORDS...: offers exactly these words (in any order).
exact() {
    local line=$1; shift
    local got want
    got=$(complete_line "$line")
    want=$(printf '%s\n' "$@" | sort)
    [[ $# -eq 0 ]] && want=""
    if [[ $got != "$want" ]]; then
        echo "FAIL [$line]: offered {${got//$'\n'/, }}, expected {${want//$'\n'/, }}"
        ((++failures))
    fi
}

# offers LINE WORDS...: the offer holds at least these words.
offers() {
    local line=$1; shift
    local got word
    got=$(complete_line "$line")
    for word in "$@"; do
        if ! grep -qxF -- "$word" <<<"$got"; then
            echo "FAIL [$line]: '$word' not offered (offered $(wc -l <<<"$got") words)"
            ((++failures))
        fi
    done
}

# Commands and global options, read from the program's own --help.
commands=$("$t6ctl" --help | awk '/^commands:/ { inside = 1; next } inside && /^  [a-z]/ { print $1 }')
# shellcheck disable=SC2086
exact "t6ctl " $commands
offers "t6ctl " defaults pull push get set fields curve pull-bank push-bank meters
exact "t6ctl pu" pull push pull-bank push-bank
exact "t6ctl --" --port --help
exact "t6ctl nosuch " 

# Setting names come from "t6ctl fields", also after global options.
all_fields=$("$t6ctl" fields | wc -l)
[[ $(complete_line "t6ctl get " | wc -l) -eq $all_fields ]] ||
    { echo "FAIL: get does not offer all $all_fields fields"; ((++failures)); }
offers "t6ctl get echoA.vo" echoA.volume
offers "t6ctl --port /dev/null set echoA.vo" echoA.volume
offers "t6ctl --port=/dev/null get echoA.vo" echoA.volume
exact "t6ctl set echoA.volume "

# Presets by extension, in either case, and folders to walk into.
exact "t6ctl push " one.dia TWO.DIA 'with blank.dia' folder
exact "t6ctl push w" 'with blank.dia'
exact "t6ctl push-bank " bank.dat OLD.DAT folder
exact "t6ctl pull-bank " bank.dat OLD.DAT folder
exact "t6ctl frames one.dia " one.dia TWO.DIA 'with blank.dia' folder
exact "t6ctl frames one.dia two.dia "

# Equalisers, options and their values.
offers "t6ctl curve one.dia " 0 9 17
offers "t6ctl curve one.dia 3 --" --section --help
exact "t6ctl curve one.dia 3 --section "
exact "t6ctl meters --count "
# --port takes serial devices, not the folder's files; a path being typed
# that is no serial device is completed as a path.
[[ -z $(complete_line "t6ctl --port " | grep -vE '^/dev/(tty|serial/|pts/[0-9])') ]] ||
    { echo "FAIL: --port offers something other than serial devices"; ((++failures)); }
exact "t6ctl --port notes"
offers "t6ctl --port ./fo" ./folder
if [[ -c /dev/ptmx ]]; then
    pty=$(find /dev/pts -name '[0-9]*' 2>/dev/null | head -1)
    [[ -n $pty ]] && offers "t6ctl --port /dev/pt" "$pty"
fi

# diff takes preset files or the word unit on either side.
exact "t6ctl diff " one.dia TWO.DIA 'with blank.dia' folder unit
exact "t6ctl diff one.dia " one.dia TWO.DIA 'with blank.dia' folder unit
exact "t6ctl diff one.dia u" unit
exact "t6ctl diff --codes unit " one.dia TWO.DIA 'with blank.dia' folder unit

# Equaliser names as --help lists them, and options that a usage line leaves
# to its summary ("[OPTIONS]"), with the values it names.
exact "t6ctl curve one.dia mu" musicL musicR
offers "t6ctl export-eq " 0 17 musicL echoA center deqR
exact "t6ctl export-eq echoA --preset " one.dia TWO.DIA 'with blank.dia' folder
offers "t6ctl import-eq " notes.txt one.dia folder
exact "t6ctl import-eq notes.txt mainL --" --help --preset --out --dry-run --shelves --skip-unreadable
exact "t6ctl import-eq notes.txt mainL --preset " one.dia TWO.DIA 'with blank.dia' folder
exact "t6ctl import-eq notes.txt mainL --dry-run --out o" one.dia
exact "t6ctl import-eq notes.txt mainL --preset one.dia "

if ((failures)); then
    echo "$failures completion checks failed"
    exit 1
fi
echo "bash completion: all checks passed"
