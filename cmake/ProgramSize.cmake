# How the shipped programs (tapfall and the tools) are linked: small and quick, without
# slowing the links of the test suites and benchmarks, which take the same objects.
#
# Every object is compiled with each function and datum in a section of its own, so the
# linker drops what no program reaches (the layers are object libraries: a program takes
# every object of a layer whole). With TAPFALL_LTO the objects also carry the compiler's
# intermediate code beside their machine code: the programs link from it as one unit
# (calls across files inline, and code the whole program never uses goes: the game is a
# third smaller), while every other executable links the machine code as usual.
# Native g++ builds only; the browser build has its own size settings.
option(TAPFALL_LTO "Link tapfall and the tools with link-time optimisation" OFF)

set(_tapfall_native_gnu OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT EMSCRIPTEN AND NOT TAPFALL_SANITIZE
   AND NOT TAPFALL_BUILD_FUZZ)
  set(_tapfall_native_gnu ON)
endif()

if(_tapfall_native_gnu)
  add_compile_options(-ffunction-sections -fdata-sections)
  if(TAPFALL_LTO)
    add_compile_options(-flto -ffat-lto-objects)
    # g++ links objects with intermediate code as one unit unless told not to: only the
    # programs (TAPFALL_PROGRAM, set below) do.
    add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:TAPFALL_PROGRAM>>>:-fno-lto>)
  endif()
  include(CheckLinkerFlag)
  # Relative relocations packed into a table of their own: a tenth of the game's file was
  # the position-independent executable's relocation entries.
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TAPFALL_HAVE_PACKED_RELOCS)
endif()

# The link settings of one shipped program.
function(tapfall_program_link target)
  if(NOT _tapfall_native_gnu)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY TAPFALL_PROGRAM ON)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  if(TAPFALL_HAVE_PACKED_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
  if(TAPFALL_LTO)
    # A few threads each: the three programs link side by side. Warnings were given per file
    # when compiling; g++ 12 repeats a false string-bound one across files here.
    target_link_options(${target} PRIVATE -flto=3 -Wno-stringop-overflow)
  endif()
endfunction()
