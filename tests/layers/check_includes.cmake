# Fails naming every quoted include under SOURCES that is neither a layer path
# (folder/.../Header.h) nor a generated form or moc file.
file(GLOB_RECURSE files ${SOURCES}/*.h ${SOURCES}/*.cpp)
set(wrong "")
foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" path "${line}")
        if(path MATCHES "\\.\\." OR NOT (path MATCHES "^[a-z]+/" OR path MATCHES "^ui_[A-Za-z0-9_]+\\.h$"
                                         OR path MATCHES "\\.moc$"))
            list(APPEND wrong "${file}: ${path}")
        endif()
    endforeach()
endforeach()
if(wrong)
    list(JOIN wrong "\n" wrong)
    message(FATAL_ERROR "Includes outside the layer paths:\n${wrong}")
endif()
