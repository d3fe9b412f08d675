# The leaderboard account: registration at start-up, the account and its form.
gf_add_module(gf_scorloom
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scorloom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scorloom_console.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scorloom_random.cpp
  DEPENDS scorloom_client)
