# Makes a gzipped document, such as a manual page: from TEMPLATE, with @PHONEBOOK_TOOL_HELP@ replaced by
# what TOOL --help prints when TOOL is given, written to OUTPUT (without .gz).
if(TOOL)
    execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE PHONEBOOK_TOOL_HELP RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${TOOL} --help failed")
    endif()
    # Troff reads a backslash as an escape and a leading dot or quote as a request.
    string(REPLACE "\\" "\\e" PHONEBOOK_TOOL_HELP "${PHONEBOOK_TOOL_HELP}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" PHONEBOOK_TOOL_HELP "${PHONEBOOK_TOOL_HELP}")
    string(STRIP "${PHONEBOOK_TOOL_HELP}" PHONEBOOK_TOOL_HELP)
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
execute_process(COMMAND gzip -9nf ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
