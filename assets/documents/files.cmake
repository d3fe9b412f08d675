# The level world and the dialogue lines, in the game's object notation.
list(APPEND GF_ASSET_FILES
  ${CMAKE_CURRENT_LIST_DIR}/world.notation
  ${CMAKE_CURRENT_LIST_DIR}/dialogue.notation)
