# The walker: the automaton's rule, the gait, the step history and the fixed-step advance.
gf_add_module(gf_automaton
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/automaton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/automaton_gait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/automaton_history.cpp
    ${CMAKE_CURRENT_LIST_DIR}/automaton_walker.cpp)
