# Copies one font file into the build tree after checking its size:
#   cmake -DINPUT=<file> -DOUTPUT=<file> -DSIZE=<bytes> -P CopyFont.cmake
include(${CMAKE_CURRENT_LIST_DIR}/FontSize.cmake)
gf_check_font(${INPUT} ${SIZE})
cmake_path(GET OUTPUT PARENT_PATH folder)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${INPUT} ${OUTPUT} ONLY_IF_DIFFERENT)
