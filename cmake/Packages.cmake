# Debian packages of the install components (cpack -G DEB in the build directory):
#   libqvsearchengine9-0      Runtime: the library, named by its SONAME's number
#   libqvsearchengine9-dev    Development
#   qvsearch                  Cli: the command line, with the Qt SQL drivers it opens notebooks by
#   libqvsearchengine9-0-dbg  Debug
# Library dependencies come from dpkg-shlibdeps; the rest are named here.
set(CPACK_PACKAGE_NAME qvsearch)
set(CPACK_PACKAGE_VENDOR "the qvsearch developers")
set(CPACK_PACKAGE_CONTACT "qvsearch developers <qvsearch@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Notebook search component of an electronic laboratory notebook")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Cli Debug)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps looks for the library in the staging folder of its own package.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(QVSEARCH_DEB_RUNTIME libqvsearchengine9-${QVSEARCH_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${QVSEARCH_DEB_RUNTIME})
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "Notebook search component library\n The search engines, criteria cells, fields and controls that a notebook\n host loads and creates by class name.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libqvsearchengine9-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev, libpugixml-dev, libsqlite3-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Notebook search component: development files\n Headers, CMake package, pkg-config file, the reference notebook schema for\n SQLite and PostgreSQL, the documentation and an example host.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME qvsearch)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION science)
set(CPACK_COMPONENT_CLI_DEPENDS Runtime)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "Notebook search from the command line\n Creates demo notebooks and runs, saves and lists searches of a notebook\n on SQLite or PostgreSQL.")

set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME ${QVSEARCH_DEB_RUNTIME}-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_COMPONENT_DEBUG_DEPENDS Runtime Cli)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEBUG_DESCRIPTION
    "Notebook search component: debug information\n The debug information of the library and of the qvsearch program.")

include(CPack)
