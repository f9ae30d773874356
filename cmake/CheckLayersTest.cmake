# The layer check itself: in a small tree of its own, it must name exactly the includes that run
# upward or sideways and the undeclared folder, and let the includes that run downward pass.
# Run in script mode with -DWORK_DIR=<scratch folder>.
cmake_minimum_required(VERSION 3.25)

set(tree ${WORK_DIR}/layers-tree)
file(REMOVE_RECURSE ${tree})
# Path, then what the file includes.
set(files
    "cells/Upward.h|engine/SearchContext.h"
    "fields/Beside.cpp|controls/FieldCtl.h"
    "host/db/IntoComponent.cpp|util/DBUtils.h"
    "bench/IntoComponent.cpp|cells/QueryCell.h"
    "engine/Downward.cpp|cells/QueryCell.h"
    "controls/Downward.h|core/ComponentObject.h"
    "host/cli/Downward.cpp|host/gui/SearchWindow.h"
    "bench/Library.cpp|benchmark/benchmark.h"
    "factory/Everything.cpp|engine/CollectionSearchEngine.h"
    "tests/engine/Anything.cpp|factory/ComponentClassFactory.h"
    "extra/Undeclared.cpp|qvsearch/Error.h")
foreach(entry ${files})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 included)
    file(WRITE ${tree}/${path} "#pragma once\n\n#include <QString>\n#include \"${included}\"\n")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
    -DLAYERS_FILE=${CMAKE_CURRENT_LIST_DIR}/Layers.cmake -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with wrong includes:\n${out}")
endif()

set(expected
    "bench/IntoComponent.cpp: includes cells/QueryCell.h (cells)"
    "cells/Upward.h: includes engine/SearchContext.h (engine)"
    "fields/Beside.cpp: includes controls/FieldCtl.h (controls)"
    "host/db/IntoComponent.cpp: includes util/DBUtils.h (util)"
    "extra/Undeclared.cpp: the folder extra is not declared in the layers"
    "5 problem(s)")
foreach(line ${expected})
    string(FIND "${out}" "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the check did not report \"${line}\":\n${out}")
    endif()
endforeach()
foreach(allowed Downward Library Everything Anything)
    string(FIND "${out}" "${allowed}" at)
    if(NOT at LESS 0)
        message(FATAL_ERROR "the check refused an allowed include (${allowed}):\n${out}")
    endif()
endforeach()
message(STATUS "the check reports the wrong includes and only those")
