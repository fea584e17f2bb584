/*
 * Maps slots 1 to 40 to helicopters and rows within them; the ranges and the limits in
 * HelicopterOfSlot state the same split and must change together.
 */
#include "loadout/slots.h"

namespace koredit {

SlotRange HelicopterSlotRange(int helicopter) {
  switch (helicopter) {
    case 1: return {1, 9};
    case 2: return {10, 22};
    case 3: return {23, 31};
    default: return {32, 40};
  }
}

int HelicopterOfSlot(int slot) {
  if (slot <= 9) return 1;
  if (slot <= 22) return 2;
  if (slot <= 31) return 3;
  return 4;
}

int HelicopterSlotCount(int helicopter) {
  const SlotRange range = HelicopterSlotRange(helicopter);
  return range.last - range.first + 1;
}

int RowInHelicopter(int slot) { return slot - HelicopterSlotRange(HelicopterOfSlot(slot)).first + 1; }

// Helicopter 2, row 13: 10 - 1 + 13 gives slot 22.
int SlotOfHelicopterRow(int helicopter, int row) { return HelicopterSlotRange(helicopter).first - 1 + row; }

}  // namespace koredit
