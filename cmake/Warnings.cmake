# Project-wide warning flags; only our own targets call this, third-party code is left alone.
function(skylarken_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2)
  if(SKYLARKEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
