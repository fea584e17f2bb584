# Copies IN to OUT with CR LF line ends and @VERSION@ replaced by VERSION.
# Run as a script, it sets the policies of the CMake it was written for, so
# that "@VERSION@" below is the text itself and not a variable's value.
cmake_minimum_required(VERSION 3.20)
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
file(WRITE ${OUT} "${text}")
