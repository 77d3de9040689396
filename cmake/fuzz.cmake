# -DQV_FUZZ=ON (clang only, its own build folder, see scripts/fuzz): every
# library is built with libFuzzer's coverage and the address and
# undefined-behaviour sanitizers, and tests/fuzz gives one program per target.
option(QV_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)
if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
