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
