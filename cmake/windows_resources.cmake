# koredit.exe's resources (windows/koredit.rc.in: the icon, the application
# manifest and the version information), compiled with MinGW's windres and
# linked into the program. The icon is drawn by windows/make_icon.py as the
# build runs. windres is run here rather than as a language of the project,
# as it takes none of the compiler's options.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
if(NOT CMAKE_RC_COMPILER)
  message(FATAL_ERROR "koredit.exe's resources need windres (${koredit_mingw}-windres)")
endif()
set(koredit_icon ${CMAKE_BINARY_DIR}/windows/koredit.ico)
set(koredit_manifest ${CMAKE_CURRENT_SOURCE_DIR}/windows/koredit.exe.manifest)
# The copyright line's holders and years, as docs/copyright gives them.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/docs/copyright koredit_copyright REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: " "" koredit_copyright "${koredit_copyright}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/koredit.rc.in ${CMAKE_BINARY_DIR}/windows/koredit.rc @ONLY)

add_custom_command(
  OUTPUT ${koredit_icon}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_icon.py ${koredit_icon}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/make_icon.py
  VERBATIM)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/windows/koredit_resources.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_BINARY_DIR}/windows/koredit.rc
          -o ${CMAKE_BINARY_DIR}/windows/koredit_resources.o
  DEPENDS ${CMAKE_BINARY_DIR}/windows/koredit.rc ${koredit_icon} ${koredit_manifest}
  VERBATIM)
target_sources(koredit PRIVATE ${CMAKE_BINARY_DIR}/windows/koredit_resources.o)
