# Compiles through ccache when it is on the machine, so that a second tree of the same sources (a fresh
# clone in another folder, or the sanitizer build beside the release build) reuses what was compiled.
# Paths are hashed relative to the source root and the working folder is left out of the hash, so two
# clones of one commit share every object. Without ccache the build is the same, only slower.
#
#   -DGLIMMERFEN_CCACHE=OFF    compile without the cache even where it is installed
option(GLIMMERFEN_CCACHE "Compile through ccache when it is installed" ON)

if(GLIMMERFEN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(GLIMMERFEN_CCACHE_PROGRAM ccache)
  if(GLIMMERFEN_CCACHE_PROGRAM)
    # Room for the release and the sanitizer trees of a few commits.
    set(launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=12G
      ${GLIMMERFEN_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    message(STATUS "Compiling through ${GLIMMERFEN_CCACHE_PROGRAM}")
  endif()
endif()
