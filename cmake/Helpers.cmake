# Warning and sanitizer switches shared by every target of the project.

function(vemtari_enable_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
  if(VEMTARI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Applies to everything configured after the call, so tests and the library agree.
macro(vemtari_enable_sanitizers)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endmacro()

# ThreadSanitizer for everything configured after the call.
macro(vemtari_enable_thread_sanitizer)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endmacro()

# Coverage for libFuzzer plus ASan and UBSan for everything configured after the call;
# the fuzz targets themselves link libFuzzer's driver (-fsanitize=fuzzer).
macro(vemtari_enable_fuzzing)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endmacro()
