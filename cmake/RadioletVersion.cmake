# Radiolet's version comes from project() alone. This writes it into a header for the resource
# script and the programs (target radiolet_version), and gives the other files that carry it
# (man pages, metainfo) the variables RADIOLET_VERSION and RADIOLET_RELEASE_DATE.
if(NOT DEFINED PROJECT_VERSION_TWEAK OR PROJECT_VERSION_TWEAK STREQUAL "")
  message(FATAL_ERROR "project() must give all four fields of the version, as the version block has")
endif()
set(RADIOLET_VERSION ${PROJECT_VERSION})

set(RADIOLET_VERSION_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
set(RADIOLET_VERSION_HEADER ${RADIOLET_VERSION_INCLUDE_DIR}/radiolet_version.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/radiolet_version.h.in ${RADIOLET_VERSION_HEADER} @ONLY)

add_library(radiolet_version INTERFACE)
target_include_directories(radiolet_version INTERFACE ${RADIOLET_VERSION_INCLUDE_DIR})
