# qv_test_home_env(<var> <dir> [OWN_CACHE]): the environment that gives a
# test the home <dir> and XDG folders under it, and none of the user's own
# folders by their overrides (an empty value counts as unset,
# core/folders.inc). The compiler cache stays where it is (CCACHE_DIR named,
# since the home moves); the cache folder is the tests' shared one (the GL
# driver's compiled shaders) unless OWN_CACHE gives the home its own.
function(qv_test_home_env var dir)
  set(cache ${PROJECT_BINARY_DIR}/homes/cache)
  if("OWN_CACHE" IN_LIST ARGN)
    set(cache ${dir}/.cache)
  endif()
  set(env "HOME=${dir}" "XDG_DATA_HOME=${dir}/.local/share" "XDG_CONFIG_HOME=${dir}/.config"
          "XDG_STATE_HOME=${dir}/.local/state" "XDG_PICTURES_DIR=${dir}/Pictures" "XDG_CACHE_HOME=${cache}"
          "QORVANE_USER_DIR=" "QORVANE_SERVER_DIR=")
  if(QV_CCACHE_DIR)
    list(APPEND env "CCACHE_DIR=${QV_CCACHE_DIR}")
  endif()
  file(MAKE_DIRECTORY ${dir})
  set(${var} "${env}" PARENT_SCOPE)
endfunction()
if(CCACHE_PROGRAM)
  execute_process(COMMAND ${CCACHE_PROGRAM} -k cache_dir OUTPUT_VARIABLE QV_CCACHE_DIR
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
# QV_TEST_ENV: the home every test registered with add_test runs in (put it
# first in a test's ENVIRONMENT); each test program's own main moves on to a
# home of its process (tests/test_main.cpp).
qv_test_home_env(QV_TEST_ENV ${PROJECT_BINARY_DIR}/homes/ctest)

# qv_library(<name> [DIR <dir>] [SOURCES ...] [DEPS ...])
# One static library per top folder. Without SOURCES every .cpp under DIR joins
# it (a folder that is wholly one library); a folder split between libraries or
# programs names each one's files. A folder with no sources yet gives an
# interface library so its dependents still link.
function(qv_library name)
  cmake_parse_arguments(A "" "DIR" "SOURCES;DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs ${A_SOURCES})
  if(NOT A_SOURCES)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    if(QV_WERROR)
      target_compile_options(${name} PRIVATE -Werror)
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# qv_split_entry(<entry> <head> <tail>): "<head>:<word> <word>..." from a table
# of programs -> <head> and the list of the words after the colon.
function(qv_split_entry entry head tail)
  string(FIND "${entry}" ":" cut)
  if(cut LESS 1)
    message(FATAL_ERROR "table entry \"${entry}\" has no <name>: before its list")
  endif()
  string(SUBSTRING "${entry}" 0 ${cut} h)
  math(EXPR cut "${cut} + 1")
  string(SUBSTRING "${entry}" ${cut} -1 t)
  separate_arguments(t)
  set(${head} ${h} PARENT_SCOPE)
  set(${tail} ${t} PARENT_SCOPE)
endfunction()

# qv_check_listed(<file>...): every .cpp under this folder is one of the given
# files (relative to the folder), except in a subfolder with a CMakeLists.txt
# of its own, which checks itself. A new source forgotten in the lists stops
# the configure here instead of joining no library.
function(qv_check_listed)
  set(listed ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(missing "")
  foreach(f ${found})
    if(f IN_LIST listed)
      continue()
    endif()
    get_filename_component(sub ${f} DIRECTORY)
    if(sub)
      string(FIND ${sub} "/" cut)
      if(cut GREATER 0)
        string(SUBSTRING ${sub} 0 ${cut} sub)
      endif()
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
        continue()
      endif()
    endif()
    list(APPEND missing ${f})
  endforeach()
  if(missing)
    file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    list(JOIN missing ", " names)
    message(FATAL_ERROR "${here}: ${names} in no list of ${here}/CMakeLists.txt: "
                        "add each to the library or program it belongs to")
  endif()
endfunction()

# qv_tests(<folder> DEPS ... [NET_DEPS ...]): tests/<folder>/**/*_test.cpp become one
# executable per label: files ending _render_test.cpp get label render,
# _net_test.cpp label net, the rest label unit. NET_DEPS, when given, replaces
# DEPS for the net label, so servers' tests can link no window library.
function(qv_tests folder)
  cmake_parse_arguments(A "" "" "DEPS;NET_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_fixture.cpp)
  set(render "")
  set(net "")
  set(unit "")
  foreach(f ${all})
    if(f MATCHES "_render_test\\.cpp$")
      list(APPEND render ${f})
    elseif(f MATCHES "_net_test\\.cpp$")
      list(APPEND net ${f})
    else()
      list(APPEND unit ${f})
    endif()
  endforeach()
  foreach(label unit render net)
    if(${label})
      set(exe test_${folder}_${label})
      set(deps ${A_DEPS})
      if(label STREQUAL "net" AND A_NET_DEPS)
        set(deps ${A_NET_DEPS})
      endif()
      add_executable(${exe} ${${label}} ${helpers})
      target_link_libraries(${exe} PRIVATE ${deps} qv_test_main GTest::gtest GTest::gmock)
      target_compile_definitions(${exe} PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                 QV_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                 QV_ASSET_DIR="${QV_ASSET_DIR}")
      # A fresh tree's ctest has no times of its own and starts the dearest
      # tests first: window programs, then the servers', then the unit tests
      # that fill the run's end.
      set(cost 0)
      if(label STREQUAL "render")
        set(cost 30)
      elseif(label STREQUAL "net")
        set(cost 5)
      endif()
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
                           PROPERTIES LABELS ${label} COST ${cost}
                           WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
      # The discovery's properties lose a list's separators, so the tests'
      # environment is set by a script of its own, read after the discovery's
      # (the program's main then moves on to a home of its process).
      set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_env.cmake)
      file(WRITE ${env_file} "if(${exe}_TESTS)\n  set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT "
                             "\"QORVANE_QUIET=1;${QV_TEST_ENV}\")\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
    endif()
  endforeach()
endfunction()

# qv_bench(<name> SOURCES ... DEPS ...): a Google Benchmark program, also run once
# briefly under CTest (label bench) so it cannot rot.
function(qv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             QV_ASSET_DIR="${QV_ASSET_DIR}")
  if(QV_BUILD_TESTS)
    add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.001)
    # Smoke runs take a minute or more on a software renderer: started early,
    # they never end a run alone.
    set_tests_properties(${name}_smoke PROPERTIES LABELS bench COST 60
                         ENVIRONMENT "${QV_TEST_ENV};QORVANE_QUIET=1;QV_BENCH_SMOKE=1")
  endif()
endfunction()
