# Prints the demo label as ./demo does and compares, byte for byte, what the
# printer behind the CUPS queue received with the demo template at 203 dpi.
#   cmake -DHOST=conferencia-host -DFILE=label.zpl -P demo_label.cmake
file(REMOVE "${FILE}")
execute_process(COMMAND "${HOST}" --print-demo-label "${FILE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "conferencia-host --print-demo-label failed: ${status}")
endif()
file(READ "${FILE}" label)
set(expected "^XA^CI28^FO20,20^A0N,28,28^FDBANDEJA ISOPOR 2KG^FS^FO20,60^A0N,22,22^FDMaterial 5003 - 1 UN^FS")
string(APPEND expected "^FO20,100^BCN,70,Y,N,N^FD(2)00005003(Q)0001^FS^XZ")
if(NOT label STREQUAL expected)
    message(FATAL_ERROR "the demo label differs\nreceived: ${label}\nexpected: ${expected}")
endif()
