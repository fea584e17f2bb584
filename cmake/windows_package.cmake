# The Windows zip: one folder, koredit-VERSION, holding koredit.exe, its help
# text under koredit's own name (the ? key shows it for a game folder without
# a README.DOC, found beside the program), a README.txt for Windows players
# and the copyright, every text with CR LF line ends. No file of it has the
# name of one of the game's (README.DOC, KOR.EXE, WEAP.DB, their backups) and
# all of it is inside its folder, so that unpacking it into the game folder,
# answering "Replace" to everything, replaces nothing of the game's.
# cmake/windows_zip.cmake packs it (make windows).
set(koredit_zip_folder koredit-${PROJECT_VERSION})
install(TARGETS koredit RUNTIME DESTINATION ${koredit_zip_folder})
# The help text, under the name game/game_files.cpp looks for beside
# koredit.exe, says where to start koredit as Windows does it (dragged
# onto, a shortcut, C:\Games\KOR), the rest of it as README.DOC has it.
install(CODE "
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\" \"-DIN=${CMAKE_CURRENT_SOURCE_DIR}/docs/README.DOC\"
            \"-DSTART=${CMAKE_CURRENT_SOURCE_DIR}/docs/windows/help-start.txt\"
            \"-DOUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${koredit_zip_folder}/koredit-help.txt\"
            -P \"${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_help_text.cmake\"
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed OR NOT said STREQUAL \"\")
    message(FATAL_ERROR \"koredit-help.txt for the zip: \${failed} \${said}\")
  endif()")

# The texts written for the zip, each its source and its name there, given
# CR LF line ends and the version as they are installed, so that each
# package is made from the sources as they are. The script says nothing when
# all is well: any word from it (a CMake warning among them) fails the
# install, and with it the package.
set(koredit_zip_texts
  docs/windows/README.txt README.txt
  docs/copyright copyright.txt
  docs/manual.md koredit-manual.txt
)
while(koredit_zip_texts)
  list(POP_FRONT koredit_zip_texts source name)
  install(CODE "
    execute_process(
      COMMAND \"${CMAKE_COMMAND}\" \"-DIN=${CMAKE_CURRENT_SOURCE_DIR}/${source}\"
              \"-DOUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${koredit_zip_folder}/${name}\"
              \"-DVERSION=${PROJECT_VERSION}\" -P \"${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_line_ends.cmake\"
      RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(failed OR NOT said STREQUAL \"\")
      message(FATAL_ERROR \"${name} for the zip: \${failed} \${said}\")
    endif()")
endwhile()

set(CPACK_PACKAGE_NAME koredit)
set(CPACK_PACKAGE_VENDOR "the koredit developers")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
# The zip's one folder is koredit-VERSION, given above.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME koredit-${PROJECT_VERSION}-windows-x64)
include(CPack)
