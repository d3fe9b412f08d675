# A module is one folder of game or platform code built as its own static library, so that each can be
# built and tested alone and its dependencies stay visible. glimmerfen_core gathers every module.
#
#   gf_add_module(<name> SOURCES <file>... [DEPENDS <target>...])
function(gf_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  # Every module stands on the base layer.
  if(NOT name STREQUAL "gf_base")
    target_link_libraries(${name} PUBLIC gf_base)
  endif()
  gf_project_options(${name})
  set_property(GLOBAL APPEND PROPERTY GF_MODULES ${name})
endfunction()
