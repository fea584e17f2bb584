# Cross-compiling koredit.exe for 64-bit Windows on Linux with the MinGW-w64
# toolchain of the distribution (its posix thread model, which the C++
# runtime's std::thread and std::mutex need). Programs built here run on
# this machine under wine, which the tests use as their emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(koredit_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${koredit_mingw}-gcc-posix ${koredit_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${koredit_mingw}-g++-posix ${koredit_mingw}-g++ REQUIRED)
# koredit.exe's icon, manifest and version information.
find_program(CMAKE_RC_COMPILER NAMES ${koredit_mingw}-windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${koredit_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(koredit_wine NAMES wine wine64)
if(koredit_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${koredit_wine})
endif()
