# Writes OUT (a header defining FLAK_BUILD_ID) with the checkout's commit,
# "+" when the tree has changes of its own, or "unknown" outside git; the
# file is rewritten only when the id changes, so a build recompiles only
# then. Run by the build on every build: cmake -DSOURCE=... -DOUT=... -P this.
execute_process(COMMAND git -C ${SOURCE} describe --always --dirty=+ --abbrev=12
  OUTPUT_VARIABLE _id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR _id STREQUAL "")
  set(_id unknown)
endif()
set(_text "#pragma once\n#define FLAK_BUILD_ID \"${_id}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE ${OUT} "${_text}")
endif()
