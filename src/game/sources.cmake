# The running game: the active level, the world, the dialogue, the progress and the level select, and
# the handling of every game message.
gf_add_module(gf_game
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game.cpp
  DEPENDS gf_active_level gf_level_select gf_dialogue gf_world gf_ui)
