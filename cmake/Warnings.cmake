# Project code is warning-free. Floating-point contraction stays off so that the processor's evaluation
# of a graph rounds exactly as the shader's formulas do. Descriptors are filled with designated
# initializers that leave the rest zero on purpose, so g++'s missing-initializer warning is off.
#
# g++ 12's flow-sensitive warnings misfire at -O3 inside the standard library's own templates:
# overlapping copies in std::string concatenation (-Wrestrict), "uninitialised" disengaged
# std::optional<std::variant> members (-Wmaybe-uninitialized) and deletes of std::string's inline
# buffer (-Wfree-nonheap-object). For that compiler they are reported but do not fail the build; the
# debug and sanitizer builds check the same code.
set(GF_WARNING_OPTIONS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND GF_WARNING_OPTIONS -Wno-restrict -Wno-error=maybe-uninitialized -Wno-error=free-nonheap-object)
endif()

function(gf_project_options target)
  target_compile_options(${target} PRIVATE ${GF_WARNING_OPTIONS} -ffp-contract=off)
endfunction()
