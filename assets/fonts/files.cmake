# The four type faces, copied from Debian's font packages by tools/fonts. Their licences lie beside this
# file (one Debian copyright file per font family).
list(APPEND GF_ASSET_FILES
  ${CMAKE_BINARY_DIR}/assets/fonts/JetBrainsMono-Light.ttf
  ${CMAKE_BINARY_DIR}/assets/fonts/LeagueMono-WideLight.otf
  ${CMAKE_BINARY_DIR}/assets/fonts/JetBrainsMono-Bold.ttf
  ${CMAKE_BINARY_DIR}/assets/fonts/Comfortaa-Regular.ttf)
