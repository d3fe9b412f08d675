# The four type faces, copied from the unpacked font packages by tools/fonts, in the order the font
# database loads them. Their licences lie beside this file.
list(APPEND GF_ASSET_FILES
  ${CMAKE_BINARY_DIR}/assets/fonts/Inconsolata_300Light.ttf
  ${CMAKE_BINARY_DIR}/assets/fonts/MajorMonoDisplay_400Regular.ttf
  ${CMAKE_BINARY_DIR}/assets/fonts/Inconsolata_700Bold.ttf
  ${CMAKE_BINARY_DIR}/assets/fonts/Baumans_400Regular.ttf)
