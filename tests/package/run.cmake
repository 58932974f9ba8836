# Configures, builds and runs the outside program against the build tree's package.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DConferencia_DIR=${PACKAGE_DIR}
                RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "build failed")
endif()
execute_process(COMMAND ${BINARY}/package_user RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "the program did not get the module's result")
endif()
