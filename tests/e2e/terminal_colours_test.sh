#!/usr/bin/env bash
# What the terminal shows, cell by cell with its colours, on a terminal of
# 16 colours, one of 8 and one without colours: a menu row, the editor's
# first slot row with the marker, and the note that the terminal is too
# small (in the terminal's own colours).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# TERM, then the expected menu row 4, editor row 5 and note row 1.
check_terminal() {
  local term=$1 menu=$2 editor=$3 note=$4
  make_game
  start_koredit "$term"
  wait_for "Enter Choice"
  [ "$(screen_cells | sed -n 4p)" = "$menu" ] || fail "$term: menu row 4 is $(screen_cells | sed -n 4p)"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  [ "$(screen_cells | sed -n 5p)" = "$editor" ] || fail "$term: editor row 5 is $(screen_cells | sed -n 5p)"
  resize_window 60 20
  wait_for "this one is 60 x 20."
  [ "$(screen_cells | sed -n 1p)" = "$note" ] || fail "$term: the note is $(screen_cells | sed -n 1p)"
  resize_window 80 25
  wait_for "Helicopter:[1] Apache"
  keys Escape
  wait_for "Enter Choice"
  quit_without_saving
  expect_clean_end
  end_run
}

check_terminal xterm-256color \
  '{97 44 }[ESC]{- 44 }   {97 44 }={- 44 } {97 44 }Quit{- 44 } {97 44 }and{- 44 } {97 44 }Abort' \
  '{- 107 } {34 107 }1{- 107 } {- 44 } {97 44 }│4972{- 44 }        {97 44 }1200{- 44 }            {97 44 }10{- 44 }        {97 44 }│30{- 44 } {97 44 }mm{- 44 } {97 44 }Chain{- 44 } {97 44 }Gun{- 44 } {97 44 }(Apache)' \
  '{- - }koredit needs a terminal of 80 x 24; this one is 60 x 20.'
check_terminal xterm \
  '{37 44 bold}[ESC]{- 44 bold}   {37 44 bold}={- 44 bold} {37 44 bold}Quit{- 44 bold} {37 44 bold}and{- 44 bold} {37 44 bold}Abort' \
  '{- 47 } {34 47 }1{- 47 } {- 44 bold} {37 44 bold}│4972{- 44 bold}        {37 44 bold}1200{- 44 bold}  {- 44 }          {37 44 bold}10{- 44 }        {37 44 bold}│30{- 44 bold} {37 44 bold}mm{- 44 bold} {37 44 bold}Chain{- 44 bold} {37 44 bold}Gun{- 44 bold} {37 44 bold}(Apache)' \
  '{- - }koredit needs a terminal of 80 x 24; this one is 60 x 20.'
check_terminal vt100 \
  '{- - bold}[ESC]   = Quit and Abort' \
  '{- - reverse} 1 {- - bold} │4972        1200  {- - }          {- - bold}10{- - }        {- - bold}│30 mm Chain Gun (Apache)' \
  '{- - }koredit needs a terminal of 80 x 24; this one is 60 x 20.'
echo "terminal colours end-to-end: passed"
