# The browser page: index.html beside tapfall.js, tapfall.wasm and tapfall.data (the content,
# the generated pictures and sounds, and the font), written to TAPFALL_WEB_OUTPUT.
set(TAPFALL_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the browser page is written to")

# The data package keeps every file at the path the desktop build reads it from: resources
# and scenes below content/ in the working folder, the generated content below generated/,
# and the font where engine/render/FontPath.h looks.
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${_font})
  message(FATAL_ERROR "${_font} is missing: install the Debian package fonts-dejavu-core")
endif()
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
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/bin/generated/resources@/generated/resources"
  "SHELL:--preload-file ${_font}@${_font}")
add_custom_command(TARGET tapfall POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tools/tapfall/web/index.html
          ${TAPFALL_WEB_OUTPUT}/index.html
  VERBATIM)
