gf_add_benchmark(level_screen_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_screen_frame.cpp
  LIBS gf_app gf_ui_test_scene gf_bench_gpu gf_assets)
target_include_directories(bench_level_screen_frame PRIVATE ${PROJECT_SOURCE_DIR}/tests)
