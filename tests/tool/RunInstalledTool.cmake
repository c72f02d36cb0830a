# Installs the build into a scratch prefix, moves the prefix elsewhere, and runs the tool
# from there: it must find the installed library next to it and convert as it does in the
# build tree.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed (${result})")
endif()
file(RENAME "${WORK_DIR}/prefix" "${WORK_DIR}/moved")

set(tool "${WORK_DIR}/moved/bin/vemtari")
execute_process(COMMAND "${tool}" --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version STREQUAL "vemtari ${VERSION}\n")
  message(FATAL_ERROR "installed ${tool} --version gave (${result}) '${version}'")
endif()
execute_process(COMMAND "${tool}" convert --from 29.97df --to frames@29.97 "00;10;00;00"
                OUTPUT_VARIABLE frames RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT frames STREQUAL "17982\n")
  message(FATAL_ERROR "installed ${tool} convert gave (${result}) '${frames}'")
endif()
