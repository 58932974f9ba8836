# A labelling station's record run with conferencia-label on the demo line:
# the first box takes the last traceable pieces of its item and prints; the
# next is refused with the check's message and prints nothing.
#   cmake -DTOOL=conferencia-label -DSQL=conferencia-sql -DRECORD=record.json -DFILE=label.zpl -P production_label.cmake
execute_process(COMMAND "${SQL}" "DELETE FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA > 5000"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not clear earlier runs: ${status}")
endif()

file(REMOVE "${FILE}")
execute_process(COMMAND "${TOOL}" --run "${RECORD}" --port "${FILE}" --company 2
                RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the first box was refused (${status}):\n${output}")
endif()
file(READ "${FILE}" label)
string(STRIP "${label}" label)
if(NOT label MATCHES "^\\^XA\\^CI28\\^FO20,20\\^A0N,32,32\\^FDPICANHA BOVINA\\^FS.*Caixa ([0-9]+015) - 9.875 kg.*\\^FD([0-9]+015)\\^FS\\^XZ$")
    message(FATAL_ERROR "unexpected label: ${label}")
endif()
set(box "${CMAKE_MATCH_1}")
execute_process(COMMAND "${SQL}" "SELECT NUMERO_CAIXA, QUANTIDADE FROM ZEMTA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA > 5000"
                OUTPUT_VARIABLE lots)
if(NOT lots STREQUAL "NUMERO_CAIXA\tQUANTIDADE\n${box}\t3\n")
    message(FATAL_ERROR "the lot of box ${box} was not written as printed:\n${lots}")
endif()

file(REMOVE "${FILE}")
execute_process(COMMAND "${TOOL}" --run "${RECORD}" --port "${FILE}" --company 2
                RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 1 OR NOT output MATCHES "\\[standard:18:sound\\] Rastreabilidade Ativada para esta OP!\n\nQuantidade de Peças informada \\(3\\) ultrapassou a quantidade restante possível\\(0\\)")
    message(FATAL_ERROR "the second box was not refused (${status}):\n${output}")
endif()
if(EXISTS "${FILE}")
    message(FATAL_ERROR "the refused box printed")
endif()
