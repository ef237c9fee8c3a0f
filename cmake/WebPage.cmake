# The browser page, written to TAPFALL_WEB_OUTPUT: index.html, the service worker, the app
# manifest and icons, and the program (tapfall.js, tapfall.wasm, tapfall.data with the
# content, the generated pictures, sounds and fonts) under names that carry a hash of
# their bytes, each beside its gzip and brotli copies (tools/tapfall/web/publish.py).
set(TAPFALL_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the browser page is written to")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import PIL" RESULT_VARIABLE _no_pil OUTPUT_QUIET ERROR_QUIET)
if(_no_pil)
  message(FATAL_ERROR "${Python3_EXECUTABLE} cannot import PIL, which converts the backgrounds to JPEG: "
                      "install the Debian package python3-pil, or point Python3_EXECUTABLE at the "
                      "interpreter that has it")
endif()
set(_publish ${CMAKE_SOURCE_DIR}/tools/tapfall/web/publish.py)
# What the compiler writes, before it is published.
set(_raw ${CMAKE_BINARY_DIR}/page-raw)

# The data package keeps every file at the path the desktop build reads it from: resources
# and scenes below content/ in the working folder, the generated content below generated/.
# The fonts are there too, cut to the language tables' characters (content/CMakeLists.txt).
file(GLOB_RECURSE _content CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/content/resources/* ${CMAKE_SOURCE_DIR}/content/scenes/*)

# The levels' full-screen backgrounds (art/LEVEL/3.svg) travel as JPEG files: 0.29 MB
# for the ten instead of 0.79 MB as PNG (brotli gains nothing on either). The engine reads
# both; the SVG stays the source, and its PNG is converted.
set(_web_pictures ${CMAKE_BINARY_DIR}/web-pictures)
set(_jpegs)
set(_excluded)
file(GLOB _backgrounds RELATIVE ${CMAKE_SOURCE_DIR}/content/art CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/content/art/*/3.svg)
foreach(svg IN LISTS _backgrounds)
  string(REGEX REPLACE "[.]svg$" "" name ${svg})
  set(png ${CMAKE_BINARY_DIR}/bin/generated/resources/${name}.png)
  set(jpg ${_web_pictures}/${name}.jpg)
  add_custom_command(
    OUTPUT ${jpg}
    COMMAND ${Python3_EXECUTABLE} ${_publish} jpeg ${png} ${jpg} 82
    DEPENDS ${png} ${_publish} tapfall-art
    COMMENT "Converting ${name} to JPEG for the browser"
    VERBATIM)
  list(APPEND _jpegs ${jpg})
  list(APPEND _excluded "SHELL:--exclude-file ${png}")
endforeach()
add_custom_target(tapfall-web-pictures DEPENDS ${_jpegs})
add_dependencies(tapfall tapfall-web-pictures)

set_target_properties(tapfall PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${_raw}
  LINK_DEPENDS "${_content};${TAPFALL_GENERATED_FILES};${_jpegs};${CMAKE_SOURCE_DIR}/engine/app/web/WebPlatform.js")
target_link_options(tapfall PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,ccall
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/app/web/WebPlatform.js"
  ${_excluded}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/resources@/content/resources"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/scenes@/content/scenes"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/bin/generated/resources@/generated/resources"
  "SHELL:--preload-file ${_web_pictures}@/generated/resources")

# Publishing runs on every build (it is quick): the page, the service worker and the
# manifest are sources of their own, and the folder must never hold half of two builds.
add_custom_target(tapfall-page ALL
  COMMAND ${Python3_EXECUTABLE} ${_publish} page ${_raw} ${TAPFALL_WEB_OUTPUT}
          --icon ${CMAKE_SOURCE_DIR}/content/art/ui/icon.svg
  DEPENDS tapfall
  COMMENT "Publishing the browser page in ${TAPFALL_WEB_OUTPUT}"
  VERBATIM)
