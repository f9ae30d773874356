# Installs the build into a fresh prefix, then configures, builds and runs a project of its own
# against it, as another host would. Called by ctest with BUILD_DIR, WORK_DIR, GENERATOR and
# CXX_COMPILER, and with SANITIZE_FLAGS when the build uses sanitizers (a program that loads a
# sanitized library must be built with the same run time). PROJECT_DIR (default: this folder),
# PROGRAM (default: consumer), PROGRAM_ARGS and EXPECTED_FILE (the program's whole expected
# output; default: the consumer's line) name another project.
cmake_minimum_required(VERSION 3.25)

function(Run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGV}\nfailed (${status}):\n${out}${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

if(NOT PROJECT_DIR)
    set(PROJECT_DIR ${CMAKE_CURRENT_LIST_DIR})
endif()
if(NOT PROGRAM)
    set(PROGRAM consumer)
endif()
if(EXPECTED_FILE)
    file(READ ${EXPECTED_FILE} expected)
else()
    set(expected "created CollectionSearchEngine\n")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
Run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
Run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}")
Run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
Run(${WORK_DIR}/build/${PROGRAM} ${PROGRAM_ARGS})
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} printed\n${output}\ninstead of\n${expected}")
endif()
message(STATUS "${output}")
