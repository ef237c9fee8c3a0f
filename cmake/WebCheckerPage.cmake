# The level checker's browser page, written to TAPFALL_WEB_CHECKER_OUTPUT: index.html and
# the checker (tapfall-levelcheck.js, .wasm and .data with the levels and what they load).
# It links the engine as the game's page does (the browser's platform layer needs its
# window), opens no window and plays no sound, and tries every tap in its one process.
set(TAPFALL_WEB_CHECKER_OUTPUT ${CMAKE_SOURCE_DIR}/build/web-checker
    CACHE PATH "Folder the checker's browser page is written to")
set(_checker_dir ${CMAKE_SOURCE_DIR}/tools/tapfall-levelcheck/web)
add_executable(tapfall-levelcheck-page ${_checker_dir}/CheckerPage.cpp)
tapfall_warnings(tapfall-levelcheck-page)
tapfall_link_layers(tapfall-levelcheck-page levelcheck game framework engine)
file(GLOB_RECURSE _checker_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/resources/*)
set_target_properties(tapfall-levelcheck-page PROPERTIES
  OUTPUT_NAME tapfall-levelcheck
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${TAPFALL_WEB_CHECKER_OUTPUT}
  LINK_DEPENDS "${_checker_content};${TAPFALL_GENERATED_FILES}")
add_dependencies(tapfall-levelcheck-page tapfall-sounds tapfall-art tapfall-fonts)
# The checker replays a level thousands of times: it is built for speed, not size.
target_compile_options(tapfall-levelcheck-page PRIVATE -O2)
target_link_options(tapfall-levelcheck-page PRIVATE
  -O2
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_tapfall_check_level,_tapfall_check_resource,_tapfall_generate_level
  -sEXPORTED_RUNTIME_METHODS=ccall
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/app/web/WebPlatform.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/resources@/content/resources"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/bin/generated/resources@/generated/resources")
add_custom_target(tapfall-levelcheck-page-html ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_checker_dir}/index.html
          ${TAPFALL_WEB_CHECKER_OUTPUT}/index.html
  DEPENDS tapfall-levelcheck-page ${_checker_dir}/index.html
  VERBATIM)
