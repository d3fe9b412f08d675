gf_add_benchmark(compiled_graph SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiled_graph.cpp LIBS gf_nodes gf_assets)
