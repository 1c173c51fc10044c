#!/usr/bin/env bash
# Drives the bash completions the way bash does on Tab, and holds them against the tools' own --help: every command
# a tool lists must be offered.
# Usage: completion_test.sh COMPLETIONS_DIR BIN_DIR
set -uo pipefail
completions=$(realpath "$1")
bin=$(realpath "$2")
for library in /usr/share/bash-completion/bash_completion /etc/bash_completion; do
    if [[ -f $library ]]; then
        # shellcheck disable=SC1090
        source "$library"
        break
    fi
done
if ! declare -F _init_completion >/dev/null; then
    echo "FAIL: bash-completion is not installed (scripts/install-deps installs it)" >&2
    exit 1
fi
# shellcheck disable=SC1091
source "$completions/stocksplit-cli" && source "$completions/stocksplit-data" || exit 1

status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Company" "$work/Other"
touch "$work/stock.csv" "$work/notes.txt"
cd "$work" || exit 1

# The sorted candidates, space-separated, that Tab offers at the end of LINE.
candidates() {
    local line=$1
    local COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS COMP_CWORD
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    local function
    function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
    "$function" 2>/dev/null
    local sorted
    sorted=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    echo "${sorted% }"
}

expect() {
    local line=$1 wanted=$2 got
    got=$(candidates "$line")
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: '$line<Tab>' offers '$got', expected '$wanted'" >&2
        status=1
    fi
}

expect "stocksplit-cli " "auto-split history options products recover split undo"
expect "stocksplit-cli --js" "--json"
expect "stocksplit-cli --data $work/Co" "$work/Company"
expect "stocksplit-cli --user MANAGER sp" "split"
expect "stocksplit-cli --data Company --json auto-split --" "--dry-run --help --yes"
expect "stocksplit-cli recover --d" "--dry-run"
expect "stocksplit-cli options reorder=" "N Y"
expect "stocksplit-cli options chains=" "N Y"
expect "stocksplit-cli options field=CUSTOM_" "CUSTOM_1 CUSTOM_2 CUSTOM_3"
expect "stocksplit-cli options min" "min-length=2 min-length=3 min-length=4 min-length=5 min-length=6 min-length=7 \
min-length=8 min-length=9"
expect "stocksplit-cli split " ""
expect "stocksplit-cli history --" "--format --help --json --product --reference --since"
expect "stocksplit-cli history --format " "csv import"
expect "stocksplit-cli history --product " ""
expect "stocksplit-cli undo --" "--help --yes"
expect "stocksplit-data " "check create export generate history import set stock user"
expect "stocksplit-data --v" "--version"
expect "stocksplit-data import O" "Other"
expect "stocksplit-data import Company " "Company Other stock.csv"
expect "stocksplit-data stock Company --" "--help --json"
expect "stocksplit-data create Company --n" "--name --no-password"
expect "stocksplit-data create --name Shop --d" "--demo"
expect "stocksplit-data user " "add passwd remove"
expect "stocksplit-data user add Company --" "--help --password-stdin"
expect "stocksplit-data user remove Company --" "--help"
expect "stocksplit-data history Company --reference SPLIT --" "--help --json --reference"
expect "stocksplit-data generate Big --records 20000 --" "--help --pairs --records --splittable-every"
expect "stocksplit-data generate Big --pairs " ""

# The commands a tool's --help lists, as CLI11 prints them: indented names under "Subcommands:".
listed() {
    "$bin/$1" --help | awk '/^[A-Za-z]+:$/ {inside = ($0 ~ /^[Ss]ubcommands:$/); next} inside && /^  [a-z]/ {print $1}'
}
for tool in stocksplit-cli stocksplit-data; do
    commands=$(listed "$tool")
    if [[ -z $commands ]]; then
        echo "FAIL: no commands found in $tool --help" >&2
        status=1
    fi
    offered=" $(candidates "$tool ") "
    for command in $commands; do
        if [[ $offered != *" $command "* ]]; then
            echo "FAIL: $tool has the command '$command', which its completion does not offer" >&2
            status=1
        fi
    done
done
[[ $status -eq 0 ]] && echo "The completions offer what the tools take."
exit $status
