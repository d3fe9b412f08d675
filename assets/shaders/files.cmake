# The shared WGSL texts the game's shaders are built on.
list(APPEND GF_ASSET_FILES
  ${CMAKE_CURRENT_LIST_DIR}/prelude_records.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/uniforms.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/prelude_lighting_records.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/pbr_lighting.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/prelude_tail.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/raytrace_cube.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/level_display.wgsl
  ${CMAKE_CURRENT_LIST_DIR}/inspector_header.wgsl)
