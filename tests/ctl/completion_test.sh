#!/usr/bin/env bash
# The bash completion of kestrelixctl, sourced into this shell and asked as
# bash asks it (COMP_LINE, COMP_POINT). The built kestrelixctl is on PATH
# with no bus to reach, so devices are the types and nothing is started.
# Usage: completion_test.sh COMPLETION_FILE KESTRELIXCTL_DIR
set -u
# shellcheck source=/dev/null
source "$1" || { echo "FAIL: the completion does not load"; exit 1; }
export PATH=$2:$PATH DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
failed=0

# case LINE EXPECTED: the offers for LINE (cursor at its end), sorted.
case_() {
    COMP_LINE=$1 COMP_POINT=${#1} COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
    COMPREPLY=()
    _kestrelixctl
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [ "$got" != "$2" ]; then
        echo "FAIL: '$1' offers '$got', not '$2'"
        failed=1
    fi
}

case_ "kestrelixctl " "dpi game help info light list profile rules settings watch"
case_ "kestrelixctl l" "light list"
case_ "kestrelixctl --json l" "light list"
case_ "kestrelixctl --" "--help --json --no-start --version"
case_ "kestrelixctl light " "get modes set"
case_ "kestrelixctl dpi a" "active"
case_ "kestrelixctl game " "death end kill start"
case_ "kestrelixctl game start 3 --k" "--kind"
case_ "kestrelixctl info " "headset keyboard mouse mousepad"
case_ "kestrelixctl light set mo" "mouse mousepad"
case_ "kestrelixctl light set mouse " "brightness= color= direction= mode= multicolor= speed="
case_ "kestrelixctl light set mouse b" "brightness="
case_ "kestrelixctl light set mouse speed=2 direction=" "left right"
case_ "kestrelixctl light set mouse multicolor=o" "off on"
case_ "kestrelixctl dpi set mouse 1 800 " "off on"
case_ "kestrelixctl settings get k" "keyboard"
case_ "kestrelixctl watch " ""
case_ "kestrelixctl rules " "add list remove"
case_ "kestrelixctl rules add --class Painter m" "mouse mousepad"
case_ "kestrelixctl rules add --c" "--class"
[ $failed -eq 0 ] && echo "PASS: completion offers"
exit $failed
