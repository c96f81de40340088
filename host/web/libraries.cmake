# The web libraries (tools/web/build_libs.sh) are static only, and a static
# install exports only the "-static" names; the game links the same names on
# every platform.
foreach(_lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${_lib}::${_lib} AND TARGET ${_lib}::${_lib}-static)
    add_library(${_lib}::${_lib} ALIAS ${_lib}::${_lib}-static)
  endif()
  if(NOT TARGET ${_lib}::${_lib})
    message(FATAL_ERROR "${_lib} for the web is missing; build it with tools/web/build_libs.sh")
  endif()
endforeach()
