# Project code is warning-free. Floating-point contraction stays off so that the processor's evaluation
# of a graph rounds exactly as the shader's formulas do. Descriptors are filled with designated
# initializers that leave the rest zero on purpose, so g++'s missing-initializer warning is off.
function(gf_project_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers -ffp-contract=off)
endfunction()
