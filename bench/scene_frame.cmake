gf_add_benchmark(scene_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_frame.cpp ${PROJECT_SOURCE_DIR}/tests/support/level_solutions.cpp
  LIBS gf_scene gf_character gf_node_editor gf_world gf_bench_gpu gf_assets)
target_include_directories(bench_scene_frame PRIVATE ${PROJECT_SOURCE_DIR}/tests)
