# Fails when a folder's code includes a header of a folder it may not use:
# one above it, or beside it, or one the layer table does not name.
#   cmake -DROOT=<source tree> -DLAYERS=<layer table> -P check_layers.cmake
# The layer table has a line per folder, from the bottom up: the folder, then
# the folders right below it that it may use; what those may use it may use
# too. '#' begins a comment. Every folder of ROOT that holds code must have a
# line, so that a new folder is given its place. An include names a header
# bare ("record_walk.h"): a path would reach past the table.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED ROOT OR NOT DEFINED LAYERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DLAYERS=<layer table> -P check_layers.cmake")
endif()

file(STRINGS "${LAYERS}" table_lines)
set(folders "")
set(faults "")
foreach(line IN LISTS table_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words folder)
  if(folder IN_LIST folders)
    list(APPEND faults "${LAYERS}: ${folder} has two lines")
  endif()
  # What a folder may use: the folders it names and all they may use; each
  # named folder must stand on a line above.
  set(uses "")
  foreach(below IN LISTS words)
    if(NOT below IN_LIST folders)
      list(APPEND faults "${LAYERS}: ${folder} uses ${below}, which has no line above it")
    endif()
    list(APPEND uses ${below} ${uses_of_${below}})
  endforeach()
  list(REMOVE_DUPLICATES uses)
  set(uses_of_${folder} ${uses})
  list(APPEND folders ${folder})
endforeach()

# Which folder each header lies in.
foreach(folder IN LISTS folders)
  file(GLOB headers RELATIVE "${ROOT}/${folder}" "${ROOT}/${folder}/*.h")
  foreach(header IN LISTS headers)
    if(DEFINED owner_of_${header})
      list(APPEND faults "${header} lies in both ${owner_of_${header}} and ${folder}")
    endif()
    set(owner_of_${header} ${folder})
  endforeach()
endforeach()

# Every folder that holds code has its line.
file(GLOB_RECURSE all_code RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
foreach(file IN LISTS all_code)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder IN_LIST folders AND NOT folder MATCHES "^(tests|build)(/|$)" AND NOT folder STREQUAL "")
    list(APPEND faults "${folder} holds ${file} but has no line in ${LAYERS}")
    list(APPEND folders ${folder})
  endif()
endforeach()

foreach(folder IN LISTS folders)
  file(GLOB code RELATIVE "${ROOT}" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  foreach(file IN LISTS code)
    file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${include}")
      if(header MATCHES "/")
        list(APPEND faults "${file} includes \"${header}\": a header is named bare")
      elseif(NOT DEFINED owner_of_${header})
        list(APPEND faults "${file} includes ${header}, which lies in no folder of ${LAYERS}")
      elseif(NOT owner_of_${header} STREQUAL folder AND NOT owner_of_${header} IN_LIST uses_of_${folder})
        list(APPEND faults "${file} includes ${header} of ${owner_of_${header}}, which ${folder} may not use")
      endif()
    endforeach()
  endforeach()
endforeach()

# One line a fault, unwrapped, then the failure.
foreach(fault IN LISTS faults)
  message(NOTICE "${fault}")
endforeach()
list(LENGTH faults count)
if(count GREATER 0)
  message(FATAL_ERROR "${count} includes or lines break the layers of ${LAYERS}")
endif()
