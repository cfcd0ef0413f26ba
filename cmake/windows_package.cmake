# The Windows ZIP: the programs, a README of its own (what a Windows user
# needs, none of the Linux set-up) and the manual pages as plain text, each
# with CR LF line ends, all in one folder.
find_program(TABKIT_GROFF groff REQUIRED)

set(manual_texts)
foreach(page IN LISTS TABKIT_PROGRAMS)
  set(text ${PROJECT_BINARY_DIR}/manual/${page}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/manual
    COMMAND sh -c "'${TABKIT_GROFF}' -man -Tascii -P-cbou -rLL=78n '${PROJECT_SOURCE_DIR}/${page}/${page}.1' | sed 's/$/\\r/' > '${text}'"
    DEPENDS ${PROJECT_SOURCE_DIR}/${page}/${page}.1
    COMMENT "Manual page ${page}.1 as text"
    VERBATIM)
  list(APPEND manual_texts ${text})
endforeach()
add_custom_target(manual_texts ALL DEPENDS ${manual_texts})

install(TARGETS ${TABKIT_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${manual_texts} DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tabkit)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
