# Installs the build into a fresh prefix, then configures, builds and runs the consumer project
# against it. Called by ctest with BUILD_DIR, WORK_DIR, GENERATOR and CXX_COMPILER, and with
# SANITIZE_FLAGS when the build uses sanitizers (a program that loads a sanitized library must be
# built with the same run time).
function(Run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGV}\nfailed (${status}):\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
Run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
Run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}")
Run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
Run(${WORK_DIR}/build/consumer)
if(NOT output STREQUAL "created CollectionSearchEngine\n")
    message(FATAL_ERROR "the consumer printed \"${output}\"")
endif()
message(STATUS "${output}")
