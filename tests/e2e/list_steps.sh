#!/usr/bin/env bash
# Steps the end-to-end runs of renames and kept edits share, each from the
# main menu and back to it, after lib.sh: weapon 1 renamed in the weapon
# list, and the Apache's first slot stepped to the next weapon. And the
# runs as another user than the folder's owner, in a folder sealed.

# The list opened on weapon 1 from the menu, and back to the menu.
open_list() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
close_list() {
  keys Escape
  wait_for "Helicopter:[1] Apache"
  keys Escape
  wait_for "Enter Choice"
}

# rename_weapon_1 NAME : the list opened from the editor, weapon 1 renamed.
rename_weapon_1() {
  open_list
  keys C-j C-y
  type_text "$1"
  keys Enter
  wait_for "[  1] $1"
  close_list
}

# The Apache's slot 1 from the demo's 4972 to the next weapon, 5016.
step_apache_1() {
  keys Enter
  wait_for " 1  │4972        1200 "
  keys Right
  wait_for " 1  │5016        1200 "
  keys Escape
  wait_for "Enter Choice"
}

# The game folder and its files made read-only, and recorded: nothing may be
# written there by an ordinary user (see run_as_an_ordinary_user).
seal_game_folder() {
  chmod 444 "$GAME/WEAP.DB" "$GAME/kor.exe"
  chmod 555 "$GAME"
  record_files
}

# Run as root, the runs after this one go as an ordinary user (nobody), so
# that a folder's modes hold for them.
run_as_an_ordinary_user() {
  if [ "$(id -u)" = 0 ]; then
    # shellcheck disable=SC2034 # lib.sh's, read by start_koredit_watched
    LAUNCH_PREFIX=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 755 "$WORK"
  fi
}
