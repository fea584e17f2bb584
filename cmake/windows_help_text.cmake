# Makes the help text of the Windows zip: README.DOC with its section on
# where to start koredit told for Windows (the text of START in place of
# the Linux commands), with CR LF line ends. A README.DOC whose section is
# not found as this script knows it fails the package, so that the two
# cannot part unnoticed.
#
# Usage: cmake -DIN=README.DOC -DSTART=TEXT -DOUT=FILE -P cmake/windows_help_text.cmake
cmake_minimum_required(VERSION 3.20)
file(READ ${IN} help)
file(READ ${START} start)
string(REPLACE "\r\n" "\n" help "${help}")
string(REPLACE "\r\n" "\n" start "${start}")
set(heading "Where to start it\n-----------------\n")
set(after "WEAP.DB must be there")
string(FIND "${help}" "${heading}" begin)
string(FIND "${help}" "${after}" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "windows_help_text.cmake: ${IN} has no section \"Where to start it\" ending before \"${after}\"")
endif()
string(LENGTH "${heading}" heading_length)
math(EXPR body "${begin} + ${heading_length}")
string(SUBSTRING "${help}" 0 ${body} head)
string(SUBSTRING "${help}" ${end} -1 tail)
set(help "${head}${start}${tail}")
string(REPLACE "\n" "\r\n" help "${help}")
file(WRITE ${OUT} "${help}")
