gf_add_benchmark(level_select_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_select_frame.cpp ${PROJECT_SOURCE_DIR}/tests/support/level_solutions.cpp
  LIBS gf_level_select_render gf_world gf_bench_gpu gf_assets)
target_include_directories(bench_level_select_frame PRIVATE ${PROJECT_SOURCE_DIR}/tests)
