# The web build (emcmake): the libraries the page needs, compiled to wasm with
# the same rounding rules as every other build. No server, backend, tools,
# benchmarks or tests; no threads; no emscripten ports (Debian's emscripten
# has none), the libraries come from build-web/deps/ (scripts/setup-web).
set(QV_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "wasm builds of the libraries")
if(NOT EXISTS "${QV_WEB_DEPS}/include/nlohmann/json.hpp")
  message(FATAL_ERROR "no web libraries in ${QV_WEB_DEPS}: run scripts/setup-web")
endif()
set(QV_BUILD_TESTS OFF)
set(QV_BUILD_BENCH OFF)
list(PREPEND CMAKE_FIND_ROOT_PATH "${QV_WEB_DEPS}")

# Header-only libraries are copied into the deps prefix by setup-web; core/
# asks for nlohmann_json by package, so a config file here answers.
set(qv_web_pkgs ${CMAKE_BINARY_DIR}/web-packages)
file(WRITE ${qv_web_pkgs}/nlohmann_json/nlohmann_jsonConfig.cmake
"if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${QV_WEB_DEPS}/include\")
endif()
")
set(nlohmann_json_DIR ${qv_web_pkgs}/nlohmann_json CACHE PATH "" FORCE)

# What this emscripten's libc++ lacks, for C++ sources only.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat.hpp>")

set(QV_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
add_subdirectory(core)
add_subdirectory(sim)
add_subdirectory(text)
add_subdirectory(game)
add_subdirectory(web)
