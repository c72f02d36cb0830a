# Installs the built library into a scratch prefix, then builds and runs the consumer
# program against it twice: through find_package, and through pkg-config with the lines
# the README gives, as written there. Then the same for a static build of the library
# (BUILD_SHARED_LIBS=OFF) made from the sources here.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

# The README's pkg-config block: the fenced sh block after the line that opens "pkg-config".
file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "\npkg-config" at)
if(at LESS 0)
  message(FATAL_ERROR "README.md has no pkg-config paragraph")
endif()
string(SUBSTRING "${readme}" ${at} -1 readme)
string(FIND "${readme}" "```sh\n" at)
math(EXPR at "${at} + 6")
string(SUBSTRING "${readme}" ${at} -1 readme)
string(FIND "${readme}" "```" end)
string(SUBSTRING "${readme}" 0 ${end} readme_lines)

# Builds and runs the consumer against the tree installed at prefix, in work.
function(consume prefix work)
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/consumer" -B "${work}/cmake-build"
      "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}")
  run("${CMAKE_COMMAND}" --build "${work}/cmake-build")
  run("${work}/cmake-build/consumer")

  # The README's lines with the scratch prefix for /opt/vemtari, compiler and all; the
  # program runs without LD_LIBRARY_PATH, so it finds the library by the rpath alone.
  file(MAKE_DIRECTORY "${work}/pkg-config")
  configure_file("${SOURCE_DIR}/tests/consumer/main.cpp" "${work}/pkg-config/app.cpp" COPYONLY)
  string(REPLACE "/opt/vemtari" "${prefix}" lines "${readme_lines}")
  string(REGEX REPLACE "(^|\n)c\\+\\+ " "\\1\"${CXX}\" " lines "${lines}")
  unset(ENV{LD_LIBRARY_PATH})
  execute_process(COMMAND sh -eu -c "${lines}" WORKING_DIRECTORY "${work}/pkg-config" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the README's pkg-config lines failed (${result}):\n${lines}")
  endif()
endfunction()

# The build under test (shared unless it was configured otherwise).
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
consume("${WORK_DIR}/prefix" "${WORK_DIR}/shared")

# A static archive of the same sources; its prefix holds no shared library to fall back on.
# The tool is left out: the Python module (when this machine can build it) is a host of the
# libraries alone, and carries the archives inside its own shared object.
set(python_args "")
if(PYTHON)
  set(python_args "-DPython3_EXECUTABLE=${PYTHON}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/static-build" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_COMPILER=${CXX}" -DBUILD_SHARED_LIBS=OFF -DVEMTARI_BUILD_TESTS=OFF
    -DVEMTARI_BUILD_EXAMPLES=OFF -DVEMTARI_BUILD_BENCHMARKS=OFF -DVEMTARI_BUILD_TOOL=OFF -DVEMTARI_WERROR=ON
    ${python_args})
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/static-build" --parallel 4)
run("${CMAKE_COMMAND}" --install "${WORK_DIR}/static-build" --prefix "${WORK_DIR}/static-prefix")
if(PYTHON)
  if(NOT EXISTS "${WORK_DIR}/static-build/python/vemtari/__init__.py")
    message(FATAL_ERROR "the Python module was not built without the tool")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${WORK_DIR}/static-build/python" "${PYTHON}" -c
                    "import vemtari; print(vemtari.convert('40000001', 's12m:29.97df', '29.97df'))"
                  OUTPUT_VARIABLE converted OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT converted STREQUAL "01;00;00;00")
    message(FATAL_ERROR "the Python module built without the tool converted s12m:29.97df 40000001 to '${converted}'")
  endif()
endif()
file(GLOB_RECURSE shared_objects "${WORK_DIR}/static-prefix/lib/*.so*")
list(FILTER shared_objects EXCLUDE REGEX "/python[^/]*/(site|dist)-packages/")
if(shared_objects)
  message(FATAL_ERROR "the static build installed shared objects: ${shared_objects}")
endif()
consume("${WORK_DIR}/static-prefix" "${WORK_DIR}/static")
