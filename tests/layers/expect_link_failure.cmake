# Builds TARGET in BUILD_DIR and passes only when the link fails on an
# undefined reference to EXPECTED: the symbol lies in a layer the target may
# not reach.
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} linked, though it calls ${EXPECTED} from a layer below it")
endif()
if(NOT out MATCHES "undefined reference to [^\n]*${EXPECTED}")
  message(FATAL_ERROR "${TARGET} failed to build, but not on an undefined ${EXPECTED}:\n${out}")
endif()
message(STATUS "${TARGET} fails to link on ${EXPECTED}, as it should")
