// Game files for the tests: a loadout whose forty records all differ, the
// records of another build, and an image with the records of a table
// written into its slot area.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_image.h"
#include "game/game_layout.h"
#include "loadout/slots.h"
#include "weapondb/weapon_codes.h"

namespace koredit {

// Slot i holds weapon i with 100 + i rounds and i shots: a loadout, each of
// its records another, so that one written at the wrong place shows.
inline SlotTable DistinctLoadout() {
  SlotTable slots{};
  for (int i = 1; i <= kSlotCount; ++i)
    slots[static_cast<std::size_t>(i)] =
        LoadoutSlot{WeaponCodeOf(i), static_cast<std::int16_t>(100 + i), static_cast<std::uint8_t>(i)};
  return slots;
}

// What another build of the game may hold where these records stand:
// program code ("push bp; mov bp,sp; sub sp,..." again and again), then
// zeros (records 29 to 40), so that 12 of the 40 read as a loadout's.
inline SlotTable AnotherBuildsRecords() {
  SlotTable slots{};
  for (int i = 1; i <= 28; ++i)
    slots[static_cast<std::size_t>(i)] =
        LoadoutSlot{static_cast<std::int16_t>(0x8B55), static_cast<std::int16_t>(0x83EC), 0xEC};
  return slots;
}

// The reason koredit gives for such a file, named as kor.exe.
inline constexpr char kAnotherBuildsReason[] =
    "kor.exe's loadout area does not read as a loadout: only 12 of 40 records hold a weapon of the table or are "
    "empty (this may be another build of the game; koredit knows the loadout area of one build only)";

// image, lengthened to hold the slot area if it must, with the records of
// slots in it.
inline std::string ImageWithSlots(std::string image, const SlotTable& slots) {
  if (image.size() < kGameImageLeastSize) image.resize(kGameImageLeastSize, '\0');
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char record[kSlotRecordSize];
    EncodeSlot(slots[static_cast<std::size_t>(i)], record);
    image.replace(static_cast<std::size_t>(SlotPosition(i)), kSlotRecordSize, reinterpret_cast<const char*>(record),
                  kSlotRecordSize);
  }
  return image;
}

}  // namespace koredit
