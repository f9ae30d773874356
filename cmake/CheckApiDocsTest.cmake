# The documentation check itself: over a copy of the public headers with one more header, whose
# class has a member without a comment and whose second class has no comment at all, it must fail
# and name both. Run in script mode with -DDOXYGEN=<doxygen> -DSOURCE_DIR=<source tree>
# -DWORK_DIR=<scratch folder>.
cmake_minimum_required(VERSION 3.25)

set(tree ${WORK_DIR}/api-docs-tree)
file(REMOVE_RECURSE ${tree})
file(COPY ${SOURCE_DIR}/include/qvsearch DESTINATION ${tree})
file(WRITE ${tree}/qvsearch/IQVLateAddition.h [[
#pragma once

/// @file
/// A header added after the reference was complete.

namespace qvsearch {

/// An interface whose newest member was added without a comment.
class IQVLateAddition {
public:
    /// Documented: the one member that says what it does.
    virtual int Documented() const = 0;
    virtual int ForgottenMember() const = 0;
};

class IQVForgottenClass {
public:
    virtual void Anything() = 0;
};

}  // namespace qvsearch
]])

execute_process(COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${DOXYGEN} -DSOURCE_DIR=${SOURCE_DIR}
    -DINCLUDE_DIR=${tree}/qvsearch -DOUTPUT_DIR=${WORK_DIR}/api-docs-out
    -P ${CMAKE_CURRENT_LIST_DIR}/CheckApiDocs.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed headers with undocumented members:\n${out}")
endif()
foreach(name "ForgottenMember" "Compound qvsearch::IQVForgottenClass")
    string(FIND "${out}" "${name}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the check did not name ${name}:\n${out}")
    endif()
endforeach()
foreach(name "Documented()" "Compound qvsearch::IQVLateAddition ")
    string(FIND "${out}" "${name}" at)
    if(NOT at LESS 0)
        message(FATAL_ERROR "the check named a documented member (${name}):\n${out}")
    endif()
endforeach()
message(STATUS "the check names the undocumented members and only those")
