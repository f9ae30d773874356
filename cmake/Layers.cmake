# Which source folder may include which: the one place that says it. Each stack lists its layers
# lowest first; a layer is one folder or several folders beside each other, separated by spaces.
# A folder may include its own folder and the folders of the layers below it in its stack, never
# a folder above it nor one beside it. cmake/CheckLayers.cmake holds every source file to this,
# and any folder that holds C++ sources must be named here (tests/ may include anything).
#
# The component (the library QVSearchEngine9):
#   include/qvsearch  the host interfaces (IQV...), the error type, the class factory's interface
#   util              helpers without component objects: dates, errors, SQL literals, widgets
#   core              the base of every component object and the small interfaces through which
#                     one folder asks another for something without knowing its classes
#   cells             the criteria cells, each turning one criterion into SQL
#   fields controls   the fields that create and store the cells; the controls that edit them
#   engine            the search engines, which run a form's cells
#   factory           the class factory, which knows every concrete class, and the entry points
set(QVSEARCH_COMPONENT_LAYERS
    "include/qvsearch"
    "util"
    "core"
    "cells"
    "fields controls"
    "engine"
    "factory")

# The reference host and the benchmarks: they reach the component only through include/qvsearch.
set(QVSEARCH_HOST_LAYERS
    "include/qvsearch"
    "host/db"
    "host/model host/demo"
    "host/model/query"
    "host/gui host/server"
    "host/cli bench")

set(QVSEARCH_LAYER_STACKS QVSEARCH_COMPONENT_LAYERS QVSEARCH_HOST_LAYERS)

# Folders whose sources are not held to the layers.
set(QVSEARCH_UNLAYERED_FOLDERS "tests")
