# The browser build's libraries: Debian's source packages built for WebAssembly by
# scripts/web into one prefix (TAPFALL_WEB_DEPS). This defines the same targets and
# variables as the desktop's find, so the layers link them without knowing the platform.
set(TAPFALL_WEB_DEPS "" CACHE PATH "Prefix holding the libraries built for the web (scripts/web makes it)")
if(NOT TAPFALL_WEB_DEPS OR NOT EXISTS "${TAPFALL_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "TAPFALL_WEB_DEPS ('${TAPFALL_WEB_DEPS}') holds no web build of the libraries; "
                      "build the web version with scripts/web, which makes them")
endif()
set(_inc ${TAPFALL_WEB_DEPS}/include)
set(_lib ${TAPFALL_WEB_DEPS}/lib)

function(tapfall_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDE;LIBS;LINK_OPTIONS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(T_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDE}")
  endif()
  if(T_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${T_LIBS}")
  endif()
  if(T_LINK_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${T_LINK_OPTIONS}")
  endif()
  if(T_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${T_DEFINES}")
  endif()
endfunction()

# No threads on the page: -pthread would need shared memory and special server headers.
tapfall_web_target(Threads::Threads)
tapfall_web_target(glm::glm INCLUDE ${_inc})
tapfall_web_target(nlohmann_json::nlohmann_json INCLUDE ${_inc})
# SDL2's folder first: emscripten's own include folder has an SDL 1.2 <SDL.h>.
tapfall_web_target(PkgConfig::SDL2 INCLUDE ${_inc}/SDL2 ${_inc} LIBS ${_lib}/libSDL2.a)
tapfall_web_target(PkgConfig::SDL2_TTF INCLUDE ${_inc}/SDL2
                   LIBS ${_lib}/libSDL2_ttf.a ${_lib}/libfreetype.a)
# Plain -I, which the compiler searches before every system folder, emscripten's among them.
set_target_properties(PkgConfig::SDL2 PkgConfig::SDL2_TTF PROPERTIES SYSTEM OFF)
# The GL ES 3 functions are emscripten's own WebGL 2 binding.
tapfall_web_target(PkgConfig::EPOXY LINK_OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
tapfall_web_target(PkgConfig::BULLET INCLUDE ${_inc}/bullet
                   LIBS ${_lib}/libBulletDynamics.a ${_lib}/libBulletCollision.a ${_lib}/libLinearMath.a)
tapfall_web_target(PkgConfig::OPENAL LINK_OPTIONS -lopenal)
tapfall_web_target(PkgConfig::PUGIXML INCLUDE ${_inc} LIBS ${_lib}/libpugixml.a)
tapfall_web_target(PkgConfig::STB INCLUDE ${_inc} LIBS ${_lib}/libstb.a)
tapfall_web_target(PkgConfig::UNIBREAK INCLUDE ${_inc} LIBS ${_lib}/libunibreak.a)
tapfall_web_target(Tapfall::Crypto INCLUDE ${_inc} LIBS ${_lib}/libmbedcrypto.a)
set(TWEENY_INCLUDE_DIR ${_inc})

# The code reports bad data with exceptions: let wasm catch them (emscripten's default
# aborts at the first throw). WebAssembly's own exceptions, not the runtime's emulation,
# which routes every call that may throw through a JavaScript trampoline: a quarter of the
# start-up's time on a slow phone, and 30 KB of the program.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Its compiler takes the coroutine types from std::experimental, and says so each time.
add_compile_options(-Wno-deprecated-experimental-coroutine)
