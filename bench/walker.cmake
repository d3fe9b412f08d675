gf_add_benchmark(walker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/walker.cpp ${PROJECT_SOURCE_DIR}/tests/support/level_solutions.cpp
  LIBS gf_active_level gf_assets)
target_include_directories(bench_walker PRIVATE ${PROJECT_SOURCE_DIR}/tests)
