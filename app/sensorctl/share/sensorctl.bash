# bash completion for sensorctl: its options, commands, their options, key
# names, choice names, keywords and files, all asked of sensorctl itself
# (sensorctl --complete), so that everything comes from its command table and
# keys from the live style of the root being completed for.

_sensorctl() {
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<<"$line"
    [[ $line == *[[:space:]] || ${#words[@]} -eq 0 ]] && words+=("")
    local cur=${words[-1]}

    # sensorctl's own options come first; those that pick the camera go along.
    local -a pass=()
    local i=1
    while ((i < ${#words[@]} - 1)); do
        case ${words[i]} in
            -r | --root | -d | --device | --data | --detail | --sensor)
                pass+=("${words[i]}" "${words[i + 1]}")
                ((i += 2))
                ;;
            -c | --command | -f | --file | --clock) ((i += 2)) ;;
            --) ((i += 1)); break ;;
            -*) ((i += 1)) ;;
            *) break ;;
        esac
    done
    local IFS=$'\n'
    case ${words[-2]} in
        -r | --root | --data) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        -f | --file | --sensor) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    COMPREPLY=($(sensorctl "${pass[@]}" --complete -- "${words[@]:i}" 2>/dev/null))
    # bash splits words at '=': what it replaces is only the part after it.
    if [[ $cur == *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]#*=}")
    fi
    if [[ ${COMPREPLY[0]} == *= || ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace
    fi
}
complete -F _sensorctl sensorctl
