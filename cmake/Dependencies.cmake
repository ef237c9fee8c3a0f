# All dependencies are Debian 12 packages; scripts/common.sh lists them and installs
# what is missing (scripts/test and scripts/play call it). The browser build takes the
# same libraries built for WebAssembly (cmake/WebDependencies.cmake).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# On Linux the sound library probes the sound card through libasound, which prints its own
# errors unless the program hands it a handler of its own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
endif()
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Where lines of text may break (UAX #14).
pkg_check_modules(UNIBREAK REQUIRED IMPORTED_TARGET libunibreak)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
# AES and Base64 of the save file: mbed TLS (libmbedtls-dev) ships no pkg-config file.
find_path(MBEDTLS_INCLUDE_DIR mbedtls/aes.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
add_library(Tapfall::Crypto INTERFACE IMPORTED)
set_target_properties(Tapfall::Crypto PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${MBEDTLS_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${MBEDCRYPTO_LIBRARY})
if(TAPFALL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TAPFALL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
