#!/usr/bin/env bash
# The manual pages list the same commands and options as the programs' --help.
# Usage: test_man_pages.sh QUORVANE_CLI QUORVANE|"" MAN_DIR (the folder of the built pages)
set -euo pipefail
cli=$1 gui=$2 mandir=$3
failed=0

render() { groff -man -Tascii -rLL=2000n -P-cbou "$1"; }
# Every -o and --long-option named anywhere in a text.
options() { tr -c '[:alnum:]-' '\n' | grep -xE -- '-o|--[a-z][a-z0-9-]*' | sort -u; }
same() { # what, from --help, from the page
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1 differ (< --help, > manual page):"
        diff <(echo "$2") <(echo "$3") || true
        failed=1
    else
        echo "ok: $1: $(echo $2)"
    fi
}

cli_help=$("$cli" --help)
cli_page=$(render "$mandir/quorvane-cli.1")
# --help: the entries of "Commands:" (two blanks in); the page: those of COMMANDS (seven).
help_commands=$(sed -n '/^Commands:$/,/^$/p' <<<"$cli_help" | grep -E '^  [a-z]' | awk '{print $1}' | sort)
page_commands=$(sed -n '/^COMMANDS$/,/^[A-Z]/p' <<<"$cli_page" | grep -E '^       [a-z]' | awk '{print $1}' | sort)
[ -n "$help_commands" ] || { echo "FAIL: no commands found in quorvane-cli --help"; exit 1; }
same "quorvane-cli commands" "$help_commands" "$page_commands"
same "quorvane-cli options" "$(options <<<"$cli_help")" "$(options <<<"$cli_page")"

if [ -n "$gui" ]; then # empty when the desktop program is not built
    gui_help=$("$gui" --help)
    same "quorvane options" "$(options <<<"$gui_help")" "$(options <<<"$(render "$mandir/quorvane.1")")"
fi
exit $failed
