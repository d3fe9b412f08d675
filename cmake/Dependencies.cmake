# Libraries from Debian's packages and the prebuilt Dawn from scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CURL REQUIRED)
find_package(spdlog REQUIRED)

# Header-only libraries packaged by Debian.
add_library(gf_stb INTERFACE)
target_include_directories(gf_stb SYSTEM INTERFACE /usr/include/stb)
add_library(gf_tinygltf INTERFACE)
target_link_libraries(gf_tinygltf INTERFACE nlohmann_json::nlohmann_json gf_stb)

set(GLIMMERFEN_DAWN_DIR "${CMAKE_SOURCE_DIR}/.deps/dawn" CACHE PATH "Folder holding libwebgpu_wrapper.so")
set(dawn_library "${GLIMMERFEN_DAWN_DIR}/libwebgpu_wrapper.so")
if(NOT EXISTS "${dawn_library}")
  message(FATAL_ERROR "Dawn is missing (${dawn_library}); run scripts/setup first")
endif()
# The library has no SONAME: without IMPORTED_NO_SONAME the linker would record its absolute path.
add_library(dawn SHARED IMPORTED GLOBAL)
set_target_properties(dawn PROPERTIES
  IMPORTED_LOCATION "${dawn_library}"
  IMPORTED_NO_SONAME ON
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/third_party/dawn/include")
# Copied beside the programs so that their $ORIGIN rpath finds it.
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
configure_file("${dawn_library}" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/libwebgpu_wrapper.so" COPYONLY)

if(GLIMMERFEN_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(GLIMMERFEN_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
