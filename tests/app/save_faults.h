// A game folder for the tests of the writes (kor.exe, WEAP.DB and README.DOC
// with known bytes), the edits made before an exit, a game file with other
// slot records, and a file-call hook installed for one scope.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "app/main_menu.h"
#include "app/startup.h"
#include "base/text.h"
#include "fileio/system_calls.h"
#include "game/game_image.h"
#include "tests/game_file_bytes.h"
#include "tests/scripted_terminal.h"
#include "tests/temporary_folder.h"
#include "tui/failure.h"
#include "weapondb/db_file.h"

namespace koredit {

inline constexpr std::size_t kTestImageSize = 240000;  // longer than the slot area
inline const char kTestDatabase[] = "4576,Gun\r\n5192,HellFire\r\n4972,30 mm Chain Gun (Apache)\r\n";
inline const char kTestReadme[] = "The first line of the help\r\nand a second one\r\n";

// A DOS program's first bytes, then bytes that differ from byte to byte, and
// a loadout whose records differ, so that a record written at the wrong
// place or only in part shows.
inline std::string TestImage() {
  static const std::string image = [] {
    std::string bytes(kTestImageSize, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 16);
    }
    bytes.replace(0, 2, "MZ");
    return ImageWithSlots(bytes, DistinctLoadout());
  }();
  return image;
}

inline void WriteGameFolder(const std::filesystem::path& folder, const std::string& image) {
  WriteFileBytes(folder / "kor.exe", image);
  WriteFileBytes(folder / "WEAP.DB", kTestDatabase);
  WriteFileBytes(folder / "README.DOC", kTestReadme);
}

// The edits of a session: every slot changed, and one weapon renamed (with a
// comma, so that the file quotes it) and one added, which makes WEAP.DB
// longer ...
inline void EditSlots(SlotTable& slots) {
  for (int i = 1; i <= kSlotCount; ++i) {
    slots[static_cast<std::size_t>(i)] =
        LoadoutSlot{static_cast<std::int16_t>(4576 + 44 * (i % 30)), static_cast<std::int16_t>(1000 + i), static_cast<std::uint8_t>(200 + i)};
  }
}

inline void EditAndLengthen(ProgramTables& t) {
  EditSlots(t.slots);
  t.db[1].name = FitField("Gun, renamed", kWeaponNameWidth);
  t.db[50].present = -1;
  t.db[50].name = FitField("Added later", kWeaponNameWidth);
}

// ... or two weapons given shorter names, which makes it shorter.
inline void EditAndShorten(ProgramTables& t) {
  EditSlots(t.slots);
  t.db[10].name = FitField("Gun", kWeaponNameWidth);
  t.db[15].name = FitField("HF", kWeaponNameWidth);
}

inline const std::set<std::string>& GameFolderNames() {
  static const std::set<std::string> names{"README.DOC", "WEAP.DB", "kor.exe"};
  return names;
}

inline constexpr char kTestBackupName[] = "kor.exe.orig";
inline constexpr char kTestDatabaseBackupName[] = "WEAP.DB.orig";

class ScopedFileCallHook {
 public:
  explicit ScopedFileCallHook(FileCallHook& hook) : previous_(SetFileCallHook(&hook)) {}
  ~ScopedFileCallHook() { SetFileCallHook(previous_); }
  ScopedFileCallHook(const ScopedFileCallHook&) = delete;
  ScopedFileCallHook& operator=(const ScopedFileCallHook&) = delete;

 private:
  FileCallHook* previous_;
};

}  // namespace koredit
