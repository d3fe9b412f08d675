# Textures drawn at build time by tools/textures.
list(APPEND GF_ASSET_FILES
  ${CMAKE_BINARY_DIR}/assets/textures/sdf_zero.png
  ${CMAKE_BINARY_DIR}/assets/textures/sdf_one.png
  ${CMAKE_BINARY_DIR}/assets/textures/tape_label.png)
