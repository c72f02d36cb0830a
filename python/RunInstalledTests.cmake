# Installs the build into a scratch prefix, moves the prefix elsewhere, and runs the Python
# tests against the package there: the module must come from the moved prefix and find
# the installed library through its relative run path, not the build tree's.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed (${result})")
endif()
file(RENAME "${WORK_DIR}/prefix" "${WORK_DIR}/moved")

set(package "${WORK_DIR}/moved/${PACKAGE_DIR}")
if(NOT EXISTS "${package}/vemtari/__init__.py" OR NOT EXISTS "${package}/vemtari/py.typed")
  message(FATAL_ERROR "the package is not installed under ${package}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}/run")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH "PYTHONPATH=${package}"
          "VEMTARI_EXPECT_PACKAGE=${package}/vemtari" "VEMTARI_TOOL=${WORK_DIR}/moved/bin/vemtari"
          PYTHONDONTWRITEBYTECODE=1
          "${PYTHON}" -m pytest -q -p no:cacheprovider "${TESTS_DIR}"
  WORKING_DIRECTORY "${WORK_DIR}/run"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Python tests failed against the installed package (${result})")
endif()
