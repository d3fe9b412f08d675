gf_add_benchmark(canvas SOURCES ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp LIBS gf_ui gf_assets)
