# Bash completion for koz: the platform's options (--drive X=DIR or X=FILE, --mono,
# --host-list FILE, --host-list0 FILE, --keep=RULE, --list-exists=append|write,
# --exclude PATTERN, --min-size N, --help, --version) and the program's
# own (/d=, /m=alias, /m=name, /f=, /l=).  Installed as
# share/bash-completion/completions/koz.

# Words are taken whole, = and : in them: bash splits "/m=al" at the "=",
# and replaces only what follows the last such character.
_koz() {
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:space:]]}
    local before=${line%"$cur"}
    before=${before%"${before##*[![:space:]]}"}
    local prev=${before##*[[:space:]]}
    COMPREPLY=()

    case $prev in
    --host-list | --host-list0)
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --drive)
        _koz_drive "$cur"
        return
        ;;
    --exclude | --min-size)
        return  # a pattern or a size: nothing to offer
        ;;
    --list-exists)
        mapfile -t COMPREPLY < <(compgen -W "append write" -- "$cur")
        return
        ;;
    --keep)
        mapfile -t COMPREPLY < <(compgen -W "$_koz_keep_rules" -- "$cur")
        return
        ;;
    esac

    case $cur in
    --drive=*)
        _koz_drive "${cur#--drive=}"
        ;;
    --host-list=* | --host-list0=*)
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "${cur#*=}")
        ;;
    --list-exists=*)
        mapfile -t COMPREPLY < <(compgen -W "append write" -- "${cur#--list-exists=}")
        ;;
    --keep=*)
        mapfile -t COMPREPLY < <(compgen -W "$_koz_keep_rules" -- "${cur#--keep=}")
        ;;
    --*)
        mapfile -t COMPREPLY < <(compgen -W "--drive --mono --host-list --host-list0 --keep= --list-exists= --exclude --min-size --help --version" \
            -- "$cur")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
        ;;
    /* | '')
        # The program's options: case does not matter, and most need a value.
        mapfile -t COMPREPLY < <(compgen -W "/d= /f= /l= /m=alias /m=name" -- "${cur,,}")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
        _koz_after_breaks "${cur,,}"
        ;;
    esac
}

# The rules of --keep.
_koz_keep_rules="first oldest newest shortest"

# The value of --drive: a letter from C to Z and '=', then a directory or
# a disk image's file.
_koz_drive() {
    local value=$1
    if [[ $value != ?=* ]]; then
        compopt -o nospace
        mapfile -t COMPREPLY < <(compgen -W "C= D= E= F= G= H= I= J= K= L= M= N= O= P= Q= R= S= T= U= V= W= X= Y= Z=" \
            -- "${value^^}")
        _koz_after_breaks "$value"
        return
    fi
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "${value#?=}")
}

# Each reply without the part of the word before its last = or :, which
# bash leaves in place.
_koz_after_breaks() {
    local word=$1
    local breaks=${COMP_WORDBREAKS//[^=:]/}
    [[ -z $breaks || $word != *[$breaks]* ]] && return
    local kept=${word%"${word##*[$breaks]}"}
    COMPREPLY=("${COMPREPLY[@]#"$kept"}")
}

complete -F _koz koz
