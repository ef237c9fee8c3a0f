# The browser page: index.html beside tapfall.js, tapfall.wasm and tapfall.data (the content,
# the generated pictures, sounds and fonts), written to TAPFALL_WEB_OUTPUT.
set(TAPFALL_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the browser page is written to")

# The data package keeps every file at the path the desktop build reads it from: resources
# and scenes below content/ in the working folder, the generated content below generated/.
# The fonts are there too, cut to the language tables' characters (content/CMakeLists.txt).
file(GLOB_RECURSE _content CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/content/resources/* ${CMAKE_SOURCE_DIR}/content/scenes/*)

set_target_properties(tapfall PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${TAPFALL_WEB_OUTPUT}
  LINK_DEPENDS "${_content};${TAPFALL_GENERATED_FILES};${CMAKE_SOURCE_DIR}/engine/app/web/WebPlatform.js;${CMAKE_SOURCE_DIR}/tools/tapfall/web/index.html")
target_link_options(tapfall PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/app/web/WebPlatform.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/resources@/content/resources"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/scenes@/content/scenes"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/bin/generated/resources@/generated/resources")
add_custom_command(TARGET tapfall POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/tapfall/web/index.html
          ${TAPFALL_WEB_OUTPUT}/index.html
  VERBATIM)
