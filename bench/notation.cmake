gf_add_benchmark(notation SOURCES ${CMAKE_CURRENT_LIST_DIR}/notation.cpp LIBS gf_world gf_progress gf_assets)
