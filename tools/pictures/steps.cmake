# The build steps of the picture tools, included by each tool's CMakeLists
# (the tool folders come before this one in the glob, so the function lives
# here rather than in pictures/CMakeLists.txt).
include_guard(GLOBAL)

# One build step per picture tool: `tool` runs once with `args` (a list of
# argument lists separated by "--then") and leaves a stamp in the asset folder.
function(qv_picture_step tool comment)
  set(stamp ${QV_ASSET_DIR}/.${tool}.stamp)
  set(cmds)
  set(cur)
  foreach(a ${ARGN})
    if(a STREQUAL "--then")
      list(APPEND cmds COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
           QORVANE_QUIET=1 $<TARGET_FILE:${tool}> --assets=${QV_ASSET_DIR} ${cur})
      set(cur)
    else()
      list(APPEND cur ${a})
    endif()
  endforeach()
  list(APPEND cmds COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
       QORVANE_QUIET=1 $<TARGET_FILE:${tool}> --assets=${QV_ASSET_DIR} ${cur})
  add_custom_command(
    OUTPUT ${stamp}
    ${cmds}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    # The stamps too, so new models or kit pictures render the pictures again.
    DEPENDS ${tool} art_assets ui_assets ${QV_ASSET_DIR}/.artgen.stamp ${QV_ASSET_DIR}/.uigen.stamp
    COMMENT ${comment}
    VERBATIM)
  add_custom_target(${tool}_pictures ALL DEPENDS ${stamp})
  set_property(GLOBAL APPEND PROPERTY QV_PICTURE_STEPS ${tool}_pictures)
endfunction()

# Whatever loads the pictures (the game, the view and UI tests, the picture
# test) builds them first. The targets are made after this folder, hence deferred.
function(qv_pictures_feed)
  get_property(steps GLOBAL PROPERTY QV_PICTURE_STEPS)
  foreach(t qorvane test_view_unit test_view_render test_ui_unit test_ui_render test_tools_unit test_tools_render)
    if(TARGET ${t} AND steps)
      add_dependencies(${t} ${steps})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_pictures_feed)
