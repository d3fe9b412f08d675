// The whole demo through Game::update and the tick alone, on the stand-in shader validator.
#include "playthrough.h"

namespace gf::test {
namespace {

TEST_F(Playthrough, AllSevenLevelsFromTheMapToTheEndOfTheDemo) {
    play_all_levels();
}

}  // namespace
}  // namespace gf::test
