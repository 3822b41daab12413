# bash completion for quorvane-cli: commands, each command's options, a few option values, and
# .qrv files (and folders) where a profile is expected.

_quorvane_cli_files()
{
    # Profiles and the folders that may hold them; names with blanks are quoted by readline.
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY+=($(compgen -d -- "$1") $(compgen -f -X '!*.[qQ][rR][vV]' -- "$1"))
}

_quorvane_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local command=${COMP_WORDS[1]} options=""
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "show save export import report map rank check find diff merge set-master-password --help --version" -- "$cur"))
        return
    fi
    case $command in
        show|check|diff) options="--json --today" ;;
        merge) options="-o --time --today" ;;
        save) options="-o --time --today" ;;
        export) options="-o --risk --exclude --time --today" ;;
        import) options="-o --into --from --time --today" ;;
        report) options="-o --format --risk --depth --exclude --manager1 --manager2 --compare --percent --date --title --time --today" ;;
        map) options="-o --risk --depth --width --today" ;;
        rank) options="--risk --top --branches --json --today" ;;
        find) options="--texts --case --json" ;;
        *) return ;;
    esac
    case $prev in
        -o)
            local IFS=$'\n'
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --from) _quorvane_cli_files "$cur"; return ;;
        --format) COMPREPLY=($(compgen -W "html csv" -- "$cur")); return ;;
        --depth)
            [ "$command" = report ] && COMPREPLY=($(compgen -W "all this immediate" -- "$cur"))
            return ;;
        --compare) COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8" -- "$cur")); return ;;
        --today|--time|--risk|--into|--exclude|--manager1|--manager2|--percent|--date|--title|--top|--width)
            return ;; # a value of the user's own
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        _quorvane_cli_files "$cur"
    fi
}

complete -F _quorvane_cli quorvane-cli
