// Fuzzes the game-file check with arbitrary slot areas, and with the areas
// a save writes. Besides the sanitizers' checks it holds the check to what
// it promises:
// - any 203 bytes count 0 to 40 records that read as a loadout's, the
//   file is doubted exactly when fewer than 30 do, and a doubt is said;
// - an area written from a table of records that each read as a loadout's
//   (made from the input: empty slots and weapons 1 to 100 with 0 to 32767
//   rounds, any shots, the unused bytes as the input has them) reads back
//   as that table and passes with all 40;
// - the same table with up to 10 records of its own (negative rounds, as a
//   player may type) still passes, with 11 or more it does not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/game_check.h"
#include "game/game_image.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

void Check(bool ok, const char* what, int where = -1) {
  if (ok) return;
  if (where >= 0) {
    std::fprintf(stderr, "slot_area_fuzz: %s (%d)\n", what, where);
  } else {
    std::fprintf(stderr, "slot_area_fuzz: %s\n", what);
  }
  std::abort();
}

// The input's bytes one after another, then zeros.
class ByteStream {
 public:
  explicit ByteStream(std::string_view bytes) : bytes_(bytes) {}
  std::uint8_t Next() { return at_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0; }
  std::uint16_t Next16() { return static_cast<std::uint16_t>(Next() | (Next() << 8)); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

SlotAreaOnDisk AreaOf(std::string_view bytes) {
  SlotAreaOnDisk area;
  for (std::size_t i = 0; i < area.bytes.size() && i < bytes.size(); ++i) area.bytes[i] = static_cast<unsigned char>(bytes[i]);
  area.held = area.bytes.size();
  area.fileSize = static_cast<std::int64_t>(kGameImageLeastSize);
  return area;
}

GameFileCheck CheckOf(const SlotTable& slots) {
  return CheckGameFile("MZ", kGameImageLeastSize, false, slots);
}

void CheckAnyArea(const SlotAreaOnDisk& area) {
  const GameFileCheck check = CheckOf(SlotTableOfArea(area));
  Check(check.loadoutRecords >= 0 && check.loadoutRecords <= kSlotCount, "a count outside 0 to 40", check.loadoutRecords);
  const bool doubted = check.doubt != GameFileDoubt::kNone;
  Check(doubted == (check.loadoutRecords < kLeastLoadoutRecords), "doubted against the count", check.loadoutRecords);
  Check(doubted == !GameFileDoubtReason(check).empty(), "a doubt not said, or a reason without one");
  Check(!doubted || check.doubt == GameFileDoubt::kNotALoadout, "a DOS program of the game's length doubted for another reason");
}

// A record that reads as a loadout's, made from the stream.
LoadoutSlot LoadoutRecord(ByteStream& in) {
  const std::uint8_t kind = in.Next();
  if (kind % 4 == 0) return LoadoutSlot{};
  const int weapon = 1 + in.Next() % 100;
  const auto rounds = static_cast<std::int16_t>(in.Next16() & 0x7FFF);
  return LoadoutSlot{WeaponCodeOf(weapon), rounds, in.Next()};
}

void CheckWrittenAreas(std::string_view bytes, const SlotAreaOnDisk& before) {
  ByteStream in(bytes.size() > kSlotAreaSize ? bytes.substr(kSlotAreaSize) : std::string_view());
  SlotTable table{};
  for (int i = 1; i <= kSlotCount; ++i) table[static_cast<std::size_t>(i)] = LoadoutRecord(in);

  SlotAreaOnDisk written = before;
  written.bytes = SlotAreaOfTable(table, before);
  const SlotTable read = SlotTableOfArea(written);
  for (int i = 1; i <= kSlotCount; ++i)
    Check(read[static_cast<std::size_t>(i)] == table[static_cast<std::size_t>(i)], "a record did not read back", i);
  const GameFileCheck whole = CheckOf(read);
  Check(whole.doubt == GameFileDoubt::kNone && whole.loadoutRecords == kSlotCount, "a written loadout doubted",
        whole.loadoutRecords);

  // Records of the player's own, at slots the input picks, one more each time.
  SlotTable raw = table;
  for (int n = 1; n <= 12; ++n) {
    int slot = 1 + in.Next() % kSlotCount;
    while (raw[static_cast<std::size_t>(slot)].rounds < 0) slot = slot % kSlotCount + 1;
    raw[static_cast<std::size_t>(slot)] =
        LoadoutSlot{static_cast<std::int16_t>(in.Next16()), static_cast<std::int16_t>(in.Next16() | 0x8000), in.Next()};
    written.bytes = SlotAreaOfTable(raw, before);
    const GameFileCheck check = CheckOf(SlotTableOfArea(written));
    Check(check.loadoutRecords == kSlotCount - n, "a raw record counted as a loadout's", n);
    Check((check.doubt == GameFileDoubt::kNone) == (n <= kSlotCount - kLeastLoadoutRecords), "raw records judged wrong", n);
  }
}

}  // namespace
}  // namespace koredit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koredit;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SlotAreaOnDisk area = AreaOf(bytes);
  CheckAnyArea(area);
  CheckWrittenAreas(bytes, area);
  return 0;
}
