# gf_check_font(<file> <bytes>): stops with a message naming the file when it is missing or its size is
# not the one of the face the game names. Used when the build is configured (CMakeLists.txt) and again
# whenever the file changes (CopyFont.cmake).
function(gf_check_font font size)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "The font ${font} is missing; run scripts/setup (or scripts/setup fonts) to fetch the game's fonts")
  endif()
  file(SIZE ${font} actual)
  if(NOT actual EQUAL size)
    message(FATAL_ERROR "The font ${font} has ${actual} bytes, not the ${size} of the face the game names; run scripts/setup fonts to fetch it again")
  endif()
endfunction()
