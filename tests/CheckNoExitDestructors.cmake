# Fails when the shared library registers a destructor of a static object to run at exit
# or unload (it would import __cxa_atexit): the library's objects must stay usable by a
# host's own static destructors and by threads still running while the process exits.
execute_process(COMMAND "${NM}" -D --undefined-only "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(symbols MATCHES "__cxa_atexit")
  message(FATAL_ERROR "${LIBRARY} destroys a static object at exit (it calls __cxa_atexit)")
endif()
message(STATUS "no static object of the library is destroyed at exit")
