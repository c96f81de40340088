# Box2D 2.4.1 compiled by the project from Debian's source package, on every
# target (desktop, arm64, wasm), with the game's arithmetic settings: no
# fused multiply-adds, and the game's own sinf/cosf/atan2f
# (box2d_exact_trig.h), so a world steps to the same bits everywhere.
# Debian's binary packages differ between machine kinds. The sources are
# unpacked once into the cache outside the tree (tools/box2d_source.sh).
set(FLAK_BOX2D_SOURCE "" CACHE PATH "Box2D's sources (empty: Debian's, fetched by tools/box2d_source.sh)")
set(_box2d_source ${FLAK_BOX2D_SOURCE})
if(NOT _box2d_source)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/box2d_source.sh
    OUTPUT_VARIABLE _box2d_source RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Box2D's sources could not be fetched (tools/box2d_source.sh)")
  endif()
endif()
if(NOT EXISTS ${_box2d_source}/include/box2d/box2d.h)
  message(FATAL_ERROR "no Box2D sources at ${_box2d_source}")
endif()
file(GLOB_RECURSE _box2d_sources ${_box2d_source}/src/*.cpp)
add_library(box2d STATIC ${_box2d_sources})
target_include_directories(box2d SYSTEM PUBLIC ${_box2d_source}/include)
target_include_directories(box2d PRIVATE ${_box2d_source}/src)
target_compile_options(box2d PUBLIC -ffp-contract=off
  "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/box2d_exact_trig.h")
# The trigonometry's definitions only: Box2D compiles with its own warnings
# and without the game's sanitizers.
target_link_libraries(box2d PUBLIC $<LINK_ONLY:engine>)
add_library(box2d::box2d ALIAS box2d)
