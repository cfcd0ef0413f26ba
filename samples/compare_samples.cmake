# Remakes the samples in SCRATCH with GENERATOR and compares them with SHIPPED.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_samples failed: ${status}")
endif()
foreach(table CUSTOMER.DBF CUSTSND.DBF ORDERS.DBF)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${table} ${SHIPPED}/${table}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${table} differs from what make_samples writes")
  endif()
endforeach()
