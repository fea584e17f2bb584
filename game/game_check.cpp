/*
 * Judges from a file's length, first two bytes and slot records whether it can be the game's
 * program, and puts the answer into words. CheckGameImage gathers those facts from the open file
 * and hands them to CheckGameFile, which settles on a single doubt. GameFileDoubtReason turns that
 * doubt into a sentence about "it", and GameFileDoubtText puts the file's name in that word's
 * place.
 */
#include "game/game_check.h"

#include <cerrno>

#include "base/text.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"
#include "weapondb/weapon_codes.h"
#include "weapondb/weapon_db.h"

namespace koredit {

bool ReadsAsLoadoutRecord(const LoadoutSlot& record) {
  if (record == LoadoutSlot{}) return true;
  const int weapon = WeaponIndexOf(record.code);
  // The code must come back unchanged from its index, so only the exact code of a weapon in the
  // table counts. The range is tested first, so WeaponCodeOf is asked only about 1 to
  // kWeaponCount.
  return weapon >= 1 && weapon <= kWeaponCount && WeaponCodeOf(weapon) == record.code && record.rounds >= 0;
}

int LoadoutRecordCount(const SlotTable& slots) {
  int count = 0;
  // Slots are numbered from 1; entry 0 of the table is not counted.
  for (int i = 1; i <= kSlotCount; ++i)
    if (ReadsAsLoadoutRecord(slots[static_cast<std::size_t>(i)])) ++count;
  return count;
}

GameFileCheck CheckGameFile(std::string_view firstBytes, std::uint64_t size, bool created, const SlotTable& slots) {
  GameFileCheck check;
  check.size = size;
  check.loadoutRecords = LoadoutRecordCount(slots);
  const std::string_view start = firstBytes.substr(0, 2);
  // The first doubt that applies wins, so the order runs from the plainest fault to the subtlest:
  // a file of 5,000 bytes is too short whatever its first bytes or records say.
  if (size == 0) {
    check.doubt = created ? GameFileDoubt::kCreatedEmpty : GameFileDoubt::kEmpty;
  } else if (size < kGameImageLeastSize) {
    check.doubt = GameFileDoubt::kTooShort;
  } else if (start != "MZ" && start != "ZM") {
    check.doubt = GameFileDoubt::kNotDos;
  } else if (check.loadoutRecords < kLeastLoadoutRecords) {
    check.doubt = GameFileDoubt::kNotALoadout;
  }
  return check;
}

GameFileCheck CheckGameImage(const GameImage& image, const SlotTable& slots) {
  FileStatus st{};
  if (sys::Fstat(image.file.fd(), &st, image.name) != 0) throw FileError(errno, image.name);
  char start[2] = {};
  const std::size_t got = st.st_size > 0 ? ReadAt(image.file.fd(), start, sizeof start, 0, image.name) : 0;
  // The view ends at the bytes really read, so a file of one byte never compares equal to "MZ".
  return CheckGameFile(std::string_view(start, got), static_cast<std::uint64_t>(st.st_size), image.created, slots);
}

std::string GroupedDigits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in 237813 that is at i = 3,
    // giving "237,813". Leaving out i = 0 keeps a comma from the front.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string GameFileDoubtText(const std::string& name, const GameFileCheck& check) {
  if (check.doubt == GameFileDoubt::kNone) return {};
  // "it is ..." and "its loadout area ..." with the name for "it".
  const std::string reason = GameFileDoubtReason(check);
  // Dropping three characters turns "its loadout area" into " loadout area" and "it is" into "is".
  // Every reason must therefore begin with "its" or "it " as its case here expects.
  return check.doubt == GameFileDoubt::kNotALoadout ? PrintableName(name) + "'s" + reason.substr(3)
                                                    : PrintableName(name) + " " + reason.substr(3);
}

std::string GameFileDoubtReason(const GameFileCheck& check) {
  std::string why;
  switch (check.doubt) {
    case GameFileDoubt::kNone: return {};
    case GameFileDoubt::kNotALoadout: {
      const int n = check.loadoutRecords;
      const std::string of = std::to_string(kSlotCount);
      const std::string found = n == 0   ? "none of the " + of + " records holds a weapon of the table or is empty"
                                : n == 1 ? "only 1 of " + of + " records holds a weapon of the table or is empty"
                                         : "only " + std::to_string(n) + " of " + of +
                                               " records hold a weapon of the table or are empty";
      return "its loadout area does not read as a loadout: " + found +
             " (this may be another build of the game; koredit knows the loadout area of one build only)";
    }
    case GameFileDoubt::kCreatedEmpty: why = "it is empty: koredit created it, as the folder held no game file"; break;
    case GameFileDoubt::kEmpty: why = "it is empty"; break;
    case GameFileDoubt::kTooShort:
      why = "it is " + GroupedDigits(check.size) + (check.size == 1 ? " byte" : " bytes");
      break;
    case GameFileDoubt::kNotDos: why = "it does not start as a DOS program does"; break;
  }
  return "it is not a DOS program of " + GroupedDigits(kGameImageLeastSize) + " bytes or more (" + why + ")";
}

}  // namespace koredit
