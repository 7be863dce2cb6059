if(SKYLARKEN_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  # Unoptimised, the instrumented program plays the automatic player's rounds three and a half times
  # slower; -O1 keeps the reports' lines and stacks.
  add_compile_options($<$<CONFIG:Debug>:-O1>)
  # With ASan, gcc's maybe-uninitialized analysis is known to misfire (in std::regex here); the plain
  # warnings-as-errors build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(${_san})
endif()

if(SKYLARKEN_TSAN)
  if(SKYLARKEN_SANITIZE OR SKYLARKEN_FUZZ)
    message(FATAL_ERROR "SKYLARKEN_TSAN does not mix with SKYLARKEN_SANITIZE or SKYLARKEN_FUZZ")
  endif()
  set(_tsan -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_tsan})
  add_link_options(${_tsan})
endif()

if(SKYLARKEN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SKYLARKEN_FUZZ needs clang (libFuzzer)")
  endif()
  # Instrument everything for coverage; only the fuzz executables link libFuzzer's main. Undefined
  # behaviour aborts, so libFuzzer counts it as a crash instead of printing it and going on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
