#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A manual page against the program it describes.
#   manual_test.sh T6CTL_PAGE T6CTL      every command's usage line of --help
#                                        stands in the page as written there
#                                        (options in the same place), and the
#                                        page's EXIT STATUS has --help's codes
#   manual_test.sh PAGE PROGRAM options  every --option of --help is in the page
set -uo pipefail
page=$1 t6ctl=$2
failures=0

# The page as a terminal shows it, on long lines, blanks collapsed.
rendered=$(groff -man -Tascii -rLL=400n -P-c -P-b -P-u "$page" 2>/dev/null | tr -s ' ')
[[ -n $rendered ]] || { echo "FAIL: $page does not render"; exit 1; }

if [[ ${3:-} == options ]]; then
    while IFS= read -r option; do
        grep -qF -- "$option" <<<"$rendered" || { echo "FAIL: $page lacks $option"; ((++failures)); }
    done < <(QT_QPA_PLATFORM=offscreen "$t6ctl" --help 2>/dev/null | grep -oE '^ +(-[a-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+')
    ((failures)) && exit 1
    echo "manual page: has every option of --help"
    exit 0
fi

# "name ARGUMENTS" of each command, as --help lists them.
while IFS= read -r usage; do
    # A usage that leaves its options to "[OPTIONS]" is matched up to there.
    wanted="t6ctl ${usage%% \[OPTIONS\]*}"
    if ! grep -qF -- "$wanted" <<<"$rendered"; then
        echo "FAIL: the page has no \"$wanted\""
        ((++failures))
    fi
done < <("$t6ctl" --help | awk '
    /^commands:/ { inside = 1; next }
    /^$/ { inside = 0 }
    inside && /^  [a-z]/ { sub(/^  /, ""); split($0, parts, /  +/); print parts[1] }')

# The exit codes, each in both tables.
help_codes=$("$t6ctl" --help | awk '/^exit status:/ { inside = 1; next } inside && /^  [0-9] / { print $1 }' | sort -u)
page_codes=$(awk '/^EXIT STATUS/ { inside = 1; next } /^[A-Z]/ { inside = 0 } inside && /^ +[0-9] +[A-Z]/ { print $1 }' \
    <<<"$(groff -man -Tascii -P-c -P-b -P-u "$page" 2>/dev/null)" | sort -u)
if [[ -z $help_codes || $help_codes != "$page_codes" ]]; then
    echo "FAIL: exit codes of --help {${help_codes//$'\n'/, }} and of the page {${page_codes//$'\n'/, }} differ"
    ((++failures))
fi

if ((failures)); then
    echo "$failures manual checks failed"
    exit 1
fi
echo "manual page: agrees with --help"
