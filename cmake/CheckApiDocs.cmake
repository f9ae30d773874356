# Runs Doxygen over the public headers and fails on any warning, so that a public member without
# a comment, or a comment that names a parameter the member does not have, stops the build of the
# API reference and the test that runs this check. Run in script mode:
#   -DDOXYGEN=<doxygen> -DSOURCE_DIR=<source tree> -DOUTPUT_DIR=<folder for the reference>
#   [-DINCLUDE_DIR=<headers, default SOURCE_DIR/include/qvsearch>] [-DHTML=ON|OFF] [-DVERSION=x.y.z]
# With HTML off it writes only Doxygen's XML (quick, for the test); with HTML on the browsable
# reference goes to OUTPUT_DIR/html, with docs/embedding.md as its main page.
cmake_minimum_required(VERSION 3.25)

if(NOT DOXYGEN OR NOT SOURCE_DIR OR NOT OUTPUT_DIR)
    message(FATAL_ERROR "CheckApiDocs.cmake needs DOXYGEN, SOURCE_DIR and OUTPUT_DIR")
endif()
if(NOT INCLUDE_DIR)
    set(INCLUDE_DIR ${SOURCE_DIR}/include/qvsearch)
endif()

set(QVSEARCH_DOCS_VERSION "${VERSION}")
set(QVSEARCH_DOCS_OUTPUT "${OUTPUT_DIR}")
set(QVSEARCH_DOCS_STRIP "${INCLUDE_DIR}/.. ${SOURCE_DIR}")
set(QVSEARCH_DOCS_INPUT "${INCLUDE_DIR}")
set(QVSEARCH_DOCS_MAINPAGE "")
set(QVSEARCH_DOCS_XML YES)
set(QVSEARCH_DOCS_HTML NO)
if(HTML)
    # The guides as pages of the reference; the headers link to them by name.
    set(QVSEARCH_DOCS_MAINPAGE "${SOURCE_DIR}/docs/embedding.md")
    set(QVSEARCH_DOCS_INPUT "${SOURCE_DIR}/docs/embedding.md ${INCLUDE_DIR}")
    set(QVSEARCH_DOCS_XML NO)
    set(QVSEARCH_DOCS_HTML YES)
endif()

file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
configure_file(${SOURCE_DIR}/docs/Doxyfile.in ${OUTPUT_DIR}/Doxyfile @ONLY)
execute_process(COMMAND ${DOXYGEN} ${OUTPUT_DIR}/Doxyfile
    WORKING_DIRECTORY ${OUTPUT_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE warnings)
# Doxygen's FAIL_ON_WARNINGS gives a non-zero status; a warning printed without it still counts.
string(STRIP "${warnings}" warnings)
if(NOT status EQUAL 0 OR warnings)
    # Unwrapped, one warning a line, so that an editor or CI can jump to each place.
    message(NOTICE "${warnings}")
    message(FATAL_ERROR "Doxygen reported the problems above (status ${status}): every public "
        "member of the headers needs a comment, and every comment must be well-formed")
endif()
message(STATUS "every public member of ${INCLUDE_DIR} is documented")
