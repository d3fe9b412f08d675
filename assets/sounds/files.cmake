# Sounds synthesised at build time by tools/sounds.
list(APPEND GF_ASSET_FILES ${CMAKE_BINARY_DIR}/assets/sounds/music.mp3)
foreach(i RANGE 1 4)
  list(APPEND GF_ASSET_FILES ${CMAKE_BINARY_DIR}/assets/sounds/character_blip_${i}.wav)
endforeach()
foreach(i RANGE 1 6)
  list(APPEND GF_ASSET_FILES ${CMAKE_BINARY_DIR}/assets/sounds/player_blip_${i}.wav)
endforeach()
