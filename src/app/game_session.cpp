// The game behind the application's session interface.
#include "app/game_session.h"

namespace gf::app {

// The game module is not in the build yet: no game can start, and the application shows its
// failure screen after "New game" or "Continue". This is where `Game` is adapted once it lands.
std::unique_ptr<GameSession> make_game_session(GameSeed) { return nullptr; }

}  // namespace gf::app
