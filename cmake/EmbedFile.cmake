# Writes one file's bytes as a C++ array (run by gf_embed_files at build time).
#
# The array is initialised from a string literal of \x escapes: g++ reads that some thirty times faster
# than a list of numbers (seconds saved per megabyte of music), and the literal's own terminating zero
# is the zero byte promised after every embedded file. Every byte is escaped, so no escape can run into
# the next character.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
# Thirty-two bytes a line keeps the generated file readable and the compiler's lines short.
string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n\"" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "#include <cstddef>\n"
  "alignas(16) extern const unsigned char ${SYMBOL}[] =\n\"${bytes}\";\n"
  "extern const std::size_t ${SYMBOL}_size = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
