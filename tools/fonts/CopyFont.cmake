# Copies one font file into the build tree after checking its size:
#   cmake -DINPUT=<file> -DOUTPUT=<file> -DSIZE=<bytes> -P CopyFont.cmake
if(NOT EXISTS ${INPUT})
  message(FATAL_ERROR "The font ${INPUT} is missing; run scripts/setup fonts to fetch the game's fonts")
endif()
file(SIZE ${INPUT} actual)
if(NOT actual EQUAL SIZE)
  message(FATAL_ERROR "The font ${INPUT} has ${actual} bytes, not the ${SIZE} of the face the game names; run scripts/setup fonts to fetch it again")
endif()
cmake_path(GET OUTPUT PARENT_PATH folder)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${INPUT} ${OUTPUT} ONLY_IF_DIFFERENT)
