#!/bin/sh
# run_under_wine.sh PREFIX WINE PROGRAM [ARGS...] : the Windows PROGRAM run
# under WINE in the Wine prefix PREFIX (made on the first run), as every
# Windows test program, its listing of tests, and koredit.exe and
# make_demo_folder.exe in the end-to-end runs are.
#
# Two things would make a program under wine fail now and then:
# - Wine as Debian packages it has no preloader, so a process is laid out
#   as the system chooses, and Linux (7.3, at least) puts a program's heap
#   anywhere in the gigabyte after the program: for wine's loader (at
#   0x7d000000) that now and then covers 0x7ffe0000, where wine must map
#   the page it shares with every process, and the program ends at once
#   with status 1 and "failed to map the shared user data" (shown only
#   with WINEDEBUG=err).
#   With the layout not randomized (setarch -R) the heap starts right
#   after the loader, 48 MB below that page, in every process wine starts.
# - The first program of a wineserver's session has wine start the session
#   for it (wineboot, and the services wineboot starts), which get that
#   program's standard error and hold it open until the server ends: who
#   reads the program's output to its end (ctest, the listing of a test
#   program's tests) waits as long. So the caller that starts the server
#   starts the session first, with a program whose output goes nowhere,
#   one caller at a time. The server ends by itself ten minutes after the
#   last program of the prefix.
set -eu
prefix=$1
wine=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine's .NET and browser engines, which a new prefix would offer to
# install, are not wanted by console programs.
export WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$prefix"
# -o: neither the server nor the session's services keep the lock.
# shellcheck disable=SC2016 # $1 is the inner shell's: wine
flock -o "$prefix" sh -c '
  if wineserver -p600 </dev/null >/dev/null 2>&1; then
    setarch -R "$1" cmd /c exit </dev/null >/dev/null 2>&1
  fi' sh "$wine"
exec setarch -R "$wine" "$@"
