# Writes the reference schema scripts, sqlite.sql and postgresql.sql, into OUTPUT_DIR with the
# command line PROGRAM. Run in script mode at build time.
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${OUTPUT_DIR})
foreach(backend sqlite postgresql)
    execute_process(COMMAND ${PROGRAM} schema --backend ${backend}
        OUTPUT_FILE ${OUTPUT_DIR}/${backend}.sql.part ERROR_VARIABLE errors
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} schema --backend ${backend} failed (${status}):\n${errors}")
    endif()
    file(RENAME ${OUTPUT_DIR}/${backend}.sql.part ${OUTPUT_DIR}/${backend}.sql)
endforeach()
