# shellcheck shell=bash
# bash completion for koredit: its verbs and options, files after --export,
# --import and --against (and "defaults" there), the helicopters' names
# after --set, and folders for the game folder. Works with bash-completion
# and without it.

_koredit_helicopters=("Apache" "Black Hawk" "KOR" "Osprey")

# The helicopters whose names start as $1 does, without regard to case, each
# as the start of a quoted setting: "Black Hawk 
_koredit_settings() {
  local typed=${1#[\"\']} name
  for name in "${_koredit_helicopters[@]}"; do
    if [[ ${name,,} == "${typed,,}"* ]]; then
      COMPREPLY+=("\"$name ")
    fi
  done
  compopt -o nospace 2>/dev/null
}

_koredit_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$1")
}

_koredit() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # "--import=a.txt": one word when = does not break words, else three.
  if [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == = ]]; then
    cur=""
  fi
  case $prev in
    --export | --import)
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      _koredit_files "$cur"
      return
      ;;
    --against)
      [[ defaults == "$cur"* ]] && COMPREPLY+=(defaults)
      _koredit_files "$cur"
      return
      ;;
    --set)
      _koredit_settings "$cur"
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    # --force goes with --import, --set and --restore (a doubtful kor.exe or
    # backup) and with --export (over a file that is not a loadout file).
    local options="--list --export --import --set --diff --against --restore --dry-run --force --no-backup
                   --names --help --version -h -V --"
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}

complete -F _koredit koredit
