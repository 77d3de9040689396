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

# The wasm libraries as targets for the platform layer.
set(d ${QV_WEB_DEPS})
add_library(qv_web_zlib INTERFACE)
target_include_directories(qv_web_zlib SYSTEM INTERFACE ${d}/include)
target_link_libraries(qv_web_zlib INTERFACE ${d}/lib/libz.a)
add_library(ZLIB::ZLIB ALIAS qv_web_zlib)
set(ZLIB_INCLUDE_DIR ${d}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${d}/lib/libz.a CACHE FILEPATH "" FORCE)
add_library(qv_web_stb STATIC ${PROJECT_SOURCE_DIR}/web/stb_impl.c)
target_include_directories(qv_web_stb SYSTEM PUBLIC ${d}/include ${d}/include/stb)
target_compile_options(qv_web_stb PRIVATE -w)
add_library(qv_web_media INTERFACE)
target_include_directories(qv_web_media SYSTEM INTERFACE ${d}/include ${d}/include/SDL2 ${d}/include/freetype2
                           ${d}/include/harfbuzz ${d}/include/fribidi)
target_link_libraries(qv_web_media INTERFACE ${d}/lib/libSDL2.a ${d}/lib/libharfbuzz.a ${d}/lib/libfreetype.a
                      ${d}/lib/libfribidi.a ${d}/lib/libtheora.a ${d}/lib/libogg.a)
target_link_options(qv_web_media INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

set(QV_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
add_subdirectory(core)
add_subdirectory(sim)
add_subdirectory(text)
add_subdirectory(game)
add_subdirectory(platform)
add_subdirectory(net)
add_subdirectory(ui)
add_subdirectory(view)
add_subdirectory(app)
add_subdirectory(web)
