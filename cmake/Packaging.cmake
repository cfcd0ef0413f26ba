# Install rules and the Debian package, for every program in TABKIT_PROGRAMS.

# Whoever builds a package for others names themselves here.
set(TABKIT_PACKAGE_CONTACT "tabkit authors <tabkit@example.org>" CACHE STRING
  "Maintainer of the Debian package, as: Name <address>")
# The files in the package carry this time, so that two builds give the same
# bytes; the build environment's SOURCE_DATE_EPOCH wins. The default is the
# date of the changelog's newest entry.
set(TABKIT_SOURCE_DATE_EPOCH 1797897600)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TABKIT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()

install(TARGETS ${TABKIT_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual pages, the licence and the changelog, where they have their place.
if(UNIX)
  find_program(TABKIT_GZIP gzip REQUIRED)
  # gzip -n leaves out the name and time, which would make every build differ.
  function(tabkit_gzip source output)
    string(REGEX REPLACE "\\.gz$" "" plain ${output})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${plain}
      COMMAND ${TABKIT_GZIP} -9nkf ${plain}
      DEPENDS ${source} VERBATIM)
  endfunction()

  set(pages)
  foreach(program IN LISTS TABKIT_PROGRAMS)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    tabkit_gzip(${PROJECT_SOURCE_DIR}/${program}/${program}.1 ${page})
    list(APPEND pages ${page})
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
  tabkit_gzip(${PROJECT_BINARY_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_target(tabkit_compressed_docs ALL DEPENDS ${pages} ${PROJECT_BINARY_DIR}/doc/changelog.gz)

  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The description under the summary: one line or more per program, wrapped
# the way Debian's control files want it.
set(description "Console programs for dBASE tables (.DBF files) whose header block is\n\
damaged while the records behind it are sound:")
foreach(program IN LISTS TABKIT_PROGRAMS)
  string(REPLACE " " ";" words "${program} ${TABKIT_SUMMARY_${program}}.")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 72 AND NOT line STREQUAL "")
      string(APPEND description "\n${line}")
      set(line "")
    endif()
    if(line STREQUAL "")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND description "\n${line}")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabkit)
set(CPACK_PACKAGE_CONTACT "${TABKIT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rescue dBASE tables whose header block is damaged")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the programs load give the dependencies: the C
# library, and SQLite's (libsqlite3-0) for tabexport, which links it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Read by cpack itself, where the time of the files is set.
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_options.cmake.in
  ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
include(CPack)
