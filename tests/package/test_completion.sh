#!/usr/bin/env bash
# Drives the bash completion of quorvane-cli as bash does on Tab: COMP_WORDS and COMP_CWORD
# set, the completion function called, COMPREPLY read.
# Usage: test_completion.sh COMPLETION_FILE QUORVANE_CLI
set -uo pipefail
completion=$(realpath "$1") cli=$(realpath "$2")
bash --norc --noprofile -c 'source "$1" && declare -F _quorvane_cli >/dev/null' completion "$completion" ||
    { echo "FAIL: $completion does not define _quorvane_cli"; exit 1; }
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Risk Profiles" "$work/Reports"
touch "$work/Risk Profiles/Corporate.qrv" "$work/Risk Profiles/Old Copy.QRV" "$work/Risk Profiles/notes.txt" \
      "$work/Main.qrv" "$work/Main.html" "$work/Mainly.txt"
cd "$work"

# The words after "quorvane-cli" (the last one is being completed) -> the sorted candidates.
complete_words() {
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=(quorvane-cli "$@"); COMP_CWORD=$#
        COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
        _quorvane_cli quorvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | sort
}

expect() { # expected candidates (one string, lines), then the words
    local expected=$1; shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$(sort <<<"$expected")" ]; then
        echo "FAIL: quorvane-cli $* <Tab>"
        diff <(sort <<<"$expected") <(echo "$got") | sed 's/^/    /'
        failed=1
    else
        echo "ok: quorvane-cli $* <Tab>"
    fi
}

expect $'check
diff
export
find
import
map
merge
rank
report
save
set-master-password
show
--help
--version' ""
expect $'save\nset-master-password\nshow' "s"
expect $'--help' "--h"
# A profile: .qrv files in any capitals, and folders; nothing else.
expect $'Main.qrv' show Mai
expect $'Risk Profiles/Corporate.qrv\nRisk Profiles/Old Copy.QRV' check "Risk Profiles/"
expect $'Main.qrv\nReports\nRisk Profiles' rank ""
expect $'Main.qrv\nReports\nRisk Profiles' merge Main.qrv ""
expect $'Risk Profiles/Corporate.qrv\nRisk Profiles/Old Copy.QRV' import Main.qrv --into "Main \\ A" --from "Risk Profiles/"
# -o takes any file name.
expect $'Main.html\nMain.qrv\nMainly.txt' report Main.qrv -o Mai
expect $'csv\nhtml' report Main.qrv --format ""
expect $'all\nthis\nimmediate' report Main.qrv --depth ""
expect "" map Main.qrv --depth ""
expect "" show Main.qrv --today ""
expect "" set-master-password ""

# Each command's options are those its --help line lists (also the continuation lines).
help=$("$cli" --help)
for command in show save export import report map rank check find diff merge; do
    listed=$(awk -v c="$command" '
        /^  [a-z]/ { on = ($1 == c) }
        /^      [^ ]/ { on = 0 }
        on' <<<"$help" | tr -c '[:alnum:]-' '\n' | grep -xE -- '-o|--[a-z][a-z0-9-]*' | sort -u)
    [ -n "$listed" ] || { echo "FAIL: no options of $command in --help"; failed=1; continue; }
    expect "$listed" "$command" Main.qrv -
done
exit $failed
