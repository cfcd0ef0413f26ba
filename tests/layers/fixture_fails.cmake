# The layer check fails on a room that includes the header of a room above
# it, of one beside it, or a header by its path, and names each.
cmake_minimum_required(VERSION 3.22)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DLAYERS=${FIXTURE}/layers -P ${CHECK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "middle/middle.cpp includes side.h of side, which middle may not use
middle/middle.cpp includes top.h of top, which middle may not use
middle/middle.cpp includes \"../top/top.h\": a header is named bare
")
if(status EQUAL 0)
  message(FATAL_ERROR "the layer check passed the fixture")
endif()
string(FIND "${err}" "${expected}" at)
if(NOT at EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "the layer check said:\n${out}${err}\nand not, first:\n${expected}")
endif()
