# The browser build (Emscripten, from Debian's emscripten package): the
# page's static folder at the top of the build tree, as any static host
# serves it, with no header the host must set (no shared memory, no
# cross-origin isolation): index.html, its script and style, the program's
# script and WebAssembly module, the help text and a license page. The
# program blocks on the page's promises through Asyncify. With the tests,
# the page's test vehicle too, in probe/.
set(page_dir ${CMAKE_BINARY_DIR})

# The page's calls copy texts and bytes into memory the program frees.
set(KOREDIT_PAGE_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFILESYSTEM=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free")

# index.html of a page in folder (from the page's folder), running program.
function(koredit_page_html folder program)
  set(KOREDIT_PAGE_PROGRAM ${program})
  file(RELATIVE_PATH KOREDIT_PAGE_ROOT ${page_dir}/${folder} ${page_dir})
  if(KOREDIT_PAGE_ROOT)
    string(APPEND KOREDIT_PAGE_ROOT "/")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${page_dir}/${folder}/index.html @ONLY)
endfunction()

target_link_options(koredit PRIVATE ${KOREDIT_PAGE_LINK_OPTIONS})
koredit_page_html(. koredit)
foreach(file page.js page.css)
  configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${page_dir}/${file} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/docs/README.DOC ${page_dir}/README.DOC COPYONLY)
add_custom_command(OUTPUT ${page_dir}/license.html
  COMMAND ${CMAKE_COMMAND} -DCOPYRIGHT=${PROJECT_SOURCE_DIR}/docs/copyright -DOUT=${page_dir}/license.html
          -P ${PROJECT_SOURCE_DIR}/cmake/browser_license.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/cmake/browser_license.cmake)
add_custom_target(page_license ALL DEPENDS ${page_dir}/license.html)

if(KOREDIT_BUILD_TESTS)
  target_link_options(koredit_page_probe PRIVATE ${KOREDIT_PAGE_LINK_OPTIONS})
  set_target_properties(koredit_page_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_dir}/probe)
  koredit_page_html(probe koredit_page_probe)
else()
  set_target_properties(koredit_page_probe PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# The page in Debian's headless Chromium (tests/browser/, whose packages
# install-deps.sh test installs), held to the bytes the Linux build's
# koredit writes (KOREDIT_LINUX_BUILD: its build tree, with koredit and
# make_demo_folder).
if(KOREDIT_BUILD_TESTS)
  set(KOREDIT_LINUX_BUILD "" CACHE PATH "The Linux build tree the page's tests compare with (make test-web sets it)")
  enable_testing()
  add_test(NAME browser.page
    COMMAND node ${PROJECT_SOURCE_DIR}/tests/browser/page_test.mjs ${page_dir} ${KOREDIT_LINUX_BUILD}/koredit
            ${KOREDIT_LINUX_BUILD}/make_demo_folder ${PROJECT_SOURCE_DIR} all)
  add_test(NAME browser.probe COMMAND node ${PROJECT_SOURCE_DIR}/tests/browser/probe_test.mjs ${page_dir} all)
  set_tests_properties(browser.page browser.probe PROPERTIES LABELS browser TIMEOUT 300)
endif()
