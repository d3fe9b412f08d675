// Where the tests find the sources (fixtures, goldens) and the built programs. The two roots are
// compiled into one file of the support library, not into every test, so that a clone of the sources
// in another folder compiles every test to the same object and the compiler cache serves it.
#pragma once

#include <string>
#include <string_view>

namespace gf::test {

// "<source root>/<relative>", e.g. source_path("tests/app/golden/title.png").
std::string source_path(std::string_view relative);

// "<build folder>/<relative>", e.g. binary_path("bin/glimmerfen").
std::string binary_path(std::string_view relative);

}  // namespace gf::test
