# The browser page, written to TAPFALL_WEB_OUTPUT: index.html, the service worker, the app
# manifest and icons, and the program (tapfall.js, tapfall.wasm, tapfall.data with the
# content, the generated pictures, sounds and fonts) under names that carry a hash of
# their bytes, each beside its gzip and brotli copies (tools/tapfall/web/publish.py).
set(TAPFALL_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the browser page is written to")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "from PIL import features; assert features.check('libimagequant')"
                RESULT_VARIABLE _no_pil OUTPUT_QUIET ERROR_QUIET)
if(_no_pil)
  message(FATAL_ERROR "${Python3_EXECUTABLE} cannot import PIL with libimagequant, which converts the "
                      "pictures to JPEG and palette PNG files: "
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

# The pictures travel smaller than the desktop reads them; the SVG stays the source of each,
# and its PNG is converted. The levels' full-screen backgrounds (art/LEVEL/3.svg) as JPEG
# files at 720 x 1280: soft gradients and hills, which a phone's screen cannot tell from the
# full size, at 0.17 MB for the ten instead of 0.30 MB at 1080 x 1920 or 0.79 MB as PNG
# (brotli gains nothing on either). The other pictures as PNG files with a palette of 256
# colours and dithering: about half the bytes, with no banding in the glows and shadows.
set(_web_pictures ${CMAKE_BINARY_DIR}/web-pictures)
set(_converted)
set(_excluded)
file(GLOB_RECURSE _art_pictures RELATIVE ${CMAKE_SOURCE_DIR}/content/art CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/content/art/*.svg)
foreach(svg IN LISTS _art_pictures)
  string(REGEX REPLACE "[.]svg$" "" name ${svg})
  set(png ${CMAKE_BINARY_DIR}/bin/generated/resources/${name}.png)
  if(svg MATCHES "^[^/]+/3[.]svg$")
    set(out ${_web_pictures}/${name}.jpg)
    set(convert jpeg ${png} ${out} 82 --width 720)
  else()
    set(out ${_web_pictures}/${name}.png)
    set(convert palette ${png} ${out})
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${_publish} ${convert}
    DEPENDS ${png} ${_publish} tapfall-art
    COMMENT "Converting ${name} for the browser"
    VERBATIM)
  list(APPEND _converted ${out})
  list(APPEND _excluded "SHELL:--exclude-file ${png}")
endforeach()
add_custom_target(tapfall-web-pictures DEPENDS ${_converted})
add_dependencies(tapfall tapfall-web-pictures)

set_target_properties(tapfall PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${_raw}
  LINK_DEPENDS "${_content};${TAPFALL_GENERATED_FILES};${_converted};${CMAKE_SOURCE_DIR}/engine/app/web/WebPlatform.js")
# The page makes the WebGL context when it checks for WebGL 2 and hands it over. The engine
# draws with WebGL 2's own functions and asks for no extension, so none is switched on (a
# slow phone spends a tenth of a second on switching on all of them) and no GL ES version
# text or extension name is made up.
target_link_options(tapfall PRIVATE
  -sGL_PREINITIALIZED_CONTEXT=1
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
  -sGL_EXTENSIONS_IN_PREFIXED_FORMAT=0
  -sGL_EMULATE_GLES_VERSION_STRING_FORMAT=0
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
