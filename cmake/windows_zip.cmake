# Packs the zip of a Windows build tree with cpack and writes its SHA-256
# beside it (ZIP.sha256, the line sha256sum prints and checks with -c), then
# prints that line. A warning of cpack or of the install it runs fails the
# package: the zip is removed, as it may be wrong.
#
# Usage: cmake -DBUILD=TREE [-DOUT=FOLDER] -P cmake/windows_zip.cmake
#   TREE    the Windows build tree, configured and built
#   FOLDER  where the zip goes (default: TREE)
cmake_minimum_required(VERSION 3.20)
if(NOT BUILD)
  message(FATAL_ERROR "windows_zip.cmake: give the build tree: -DBUILD=TREE")
endif()
if(NOT OUT)
  set(OUT ${BUILD})
endif()
# The zip's name.
include(${BUILD}/CPackConfig.cmake)
set(zip_name ${CPACK_PACKAGE_FILE_NAME}.zip)
set(zip ${OUT}/${zip_name})
file(REMOVE ${zip} ${zip}.sha256)

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake -G ZIP -B ${OUT}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${said}")
if(failed OR said MATCHES "[Ww]arning" OR NOT EXISTS ${zip})
  file(REMOVE ${zip})
  message(FATAL_ERROR "windows_zip.cmake: cpack failed or warned: no zip made")
endif()

file(SHA256 ${zip} sum)
file(WRITE ${zip}.sha256 "${sum}  ${zip_name}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${zip}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${sum}  ${zip_name}")
