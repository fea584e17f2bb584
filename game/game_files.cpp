#include "game/game_files.h"

namespace koredit {

GameFiles FindGameFiles() { return GameFiles{}; }

}  // namespace koredit
