# What make install puts where on Linux, and the Debian package CPack builds.
include(GNUInstallDirs)
# The man page and the changelog go out compressed, as Debian wants them;
# -n keeps the name and time out of the header, so a build is repeatable.
find_program(KOREDIT_GZIP gzip REQUIRED)
foreach(doc koredit.1 changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${doc}.gz
    COMMAND ${KOREDIT_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/docs/${doc} > ${CMAKE_BINARY_DIR}/${doc}.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/${doc}
    VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/koredit.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS koredit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/koredit.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The help text the ? key shows for a game folder without a README.DOC of its
# own. It is data the program reads, so it goes beside the program's other
# shared files, not under share/doc, which a system may leave out.
install(FILES docs/README.DOC DESTINATION ${CMAKE_INSTALL_DATADIR}/koredit)
install(FILES docs/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Shell completion, where bash-completion and zsh look for it. zsh looks in
# share/zsh/vendor-completions under /usr, the package's prefix, and in
# share/zsh/site-functions under any other (make install's /usr/local); the
# prefix is known only as the install runs.
install(FILES completion/koredit.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME koredit)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(koredit_zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions\")
  else()
    set(koredit_zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/site-functions\")
  endif()
  file(INSTALL DESTINATION \"\${koredit_zsh_dir}\" TYPE FILE FILES \"${CMAKE_CURRENT_SOURCE_DIR}/completion/_koredit\")
")

set(CPACK_PACKAGE_NAME koredit)
set(CPACK_PACKAGE_VENDOR "the koredit developers")
set(CPACK_PACKAGE_CONTACT "koredit developers <koredit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor for the helicopter weapon loadouts in KOR's kor.exe")
# The lines of the long description, each within the 80 columns Debian's
# tools show.
set(CPACK_PACKAGE_DESCRIPTION [=[koredit reads the forty weapon slot records that the KOR flight-simulation
game keeps inside kor.exe, shows them by name from WEAP.DB, lets the user
change them in an 80 x 25 text screen and writes them back at the same
offsets, touching no other byte.]=])
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
find_program(KOREDIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KOREDIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libtinfo6, libc6")
endif()
include(CPack)
