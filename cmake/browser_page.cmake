# The browser build (Emscripten, from Debian's emscripten package): the
# page's static folder at the top of the build tree, as any static host
# serves it, with no header the host must set (no shared memory, no
# cross-origin isolation): index.html, its script and style, the program's
# script and WebAssembly module, the help text and a license page. The
# program blocks on the page's promises through Asyncify.
set(KOREDIT_PAGE_PROGRAM koredit_page_probe)

target_link_options(${KOREDIT_PAGE_PROGRAM} PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFILESYSTEM=0)

set(page_dir ${CMAKE_BINARY_DIR})
configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${page_dir}/index.html @ONLY)
foreach(file page.js page.css)
  configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${page_dir}/${file} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/docs/README.DOC ${page_dir}/README.DOC COPYONLY)
add_custom_command(OUTPUT ${page_dir}/license.html
  COMMAND ${CMAKE_COMMAND} -DCOPYRIGHT=${PROJECT_SOURCE_DIR}/docs/copyright -DOUT=${page_dir}/license.html
          -P ${PROJECT_SOURCE_DIR}/cmake/browser_license.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/cmake/browser_license.cmake)
add_custom_target(page_license ALL DEPENDS ${page_dir}/license.html)

# The page in Debian's headless Chromium (tests/browser/, whose packages
# install-deps.sh test installs).
if(KOREDIT_BUILD_TESTS)
  enable_testing()
  add_test(NAME browser.page_probe
    COMMAND node ${PROJECT_SOURCE_DIR}/tests/browser/page_test.mjs ${page_dir} all)
  set_tests_properties(browser.page_probe PROPERTIES LABELS browser TIMEOUT 300)
endif()
