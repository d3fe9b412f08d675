# Project code is warning-free. Floating-point contraction stays off so that the processor's evaluation
# of a graph rounds exactly as the shader's formulas do. Descriptors are filled with designated
# initializers that leave the rest zero on purpose, so g++'s missing-initializer warning is off.
#
# g++ 12 at -O2 and above reports overlapping copies inside std::string's own concatenation
# (-Wrestrict, a known false positive of that release); it is off for that compiler only.
set(GF_WARNING_OPTIONS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND GF_WARNING_OPTIONS -Wno-restrict)
endif()

function(gf_project_options target)
  target_compile_options(${target} PRIVATE ${GF_WARNING_OPTIONS} -ffp-contract=off)
endfunction()
