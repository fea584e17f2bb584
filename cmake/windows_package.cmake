# The Windows zip: koredit.exe with the help text it shows for a game folder
# without one (README.DOC, beside the program), a short README.txt for
# Windows players and the copyright, all at the top of the zip, so that
# koredit.exe can be dropped into the game folder as it comes. The text
# files get Windows line ends.
set(koredit_zip_texts ${CMAKE_BINARY_DIR}/zip-texts)
foreach(text docs/windows/README.txt docs/copyright)
  get_filename_component(name ${text} NAME)
  if(name STREQUAL "copyright")
    set(name copyright.txt)
  endif()
  add_custom_command(
    OUTPUT ${koredit_zip_texts}/${name}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/${text} -DOUT=${koredit_zip_texts}/${name}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_line_ends.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${text} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_line_ends.cmake
    VERBATIM)
  list(APPEND koredit_zip_text_files ${koredit_zip_texts}/${name})
endforeach()
add_custom_target(zip_texts ALL DEPENDS ${koredit_zip_text_files})

install(TARGETS koredit RUNTIME DESTINATION .)
# README.DOC is the game's own help text and keeps its DOS line ends as they are.
install(FILES docs/README.DOC ${koredit_zip_text_files} DESTINATION .)

set(CPACK_PACKAGE_NAME koredit)
set(CPACK_PACKAGE_VENDOR "the koredit developers")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME koredit-${PROJECT_VERSION}-windows-x64)
include(CPack)
