// A call from the loadout layer up into the screen, as a slip in
// loadout/slots.cpp would make it. The layer probe must fail to link it.
#include "loadout/slots.h"
#include "tui/screen.h"

namespace koredit {

int PlantedUpwardCall() {
  Screen screen;
  ClearScreen(screen);
  return HelicopterOfSlot(1);
}

}  // namespace koredit
