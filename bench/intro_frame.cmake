gf_add_benchmark(intro_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/intro_frame.cpp
  LIBS gf_intro gf_bench_gpu gf_assets)
