// Prints what the docs must say as the code has it, one fact a line, for the
// docs check: the keys each screen acts on (read from the tables the
// screens dispatch by), the helicopters and their slot counts, the screen
// sizes, and the names of the files koredit reads and writes.
//
//   key menu Esc then Q        a key, and the key its confirmation asks for
//   key editor Ctrl+Z
//   helicopter Black Hawk 13
//   size 80 x 24               each layout, the smallest first
//   file kor.exe.orig
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/loadout_file_keys.h"
#include "app/main_menu.h"
#include "editor/editor_commands.h"
#include "game/game_files.h"
#include "game/game_image.h"
#include "loadout/defaults.h"
#include "loadout/slots.h"
#include "picker/picker.h"
#include "tui/keys.h"
#include "tui/screen_layout.h"
#include "weapondb/weapon_db.h"

namespace koredit {
namespace {

// The names the docs give the keys. A key with no name here stops the
// program, so that a key added to a screen is named before it is documented.
const std::map<KeyCode, std::string>& KeyNames() {
  static const std::map<KeyCode, std::string> names = {
      {key::kBackspace, "Backspace"}, {key::kTab, "Tab"},         {key::kCtrlEnter, "Ctrl+Enter"},
      {key::kEnter, "Enter"},         {key::kCtrlQ, "Ctrl+Q"},    {key::kCtrlY, "Ctrl+Y"},
      {key::kCtrlZ, "Ctrl+Z"},        {key::kEsc, "Esc"},         {key::kAltG, "Alt+G"},
      {key::kAltN, "Alt+N"},          {key::kF1, "F1"},           {key::kF2, "F2"},
      {key::kF3, "F3"},               {key::kF4, "F4"},           {key::kF5, "F5"},
      {key::kF6, "F6"},               {key::kF7, "F7"},           {key::kF8, "F8"},
      {key::kF9, "F9"},               {key::kF10, "F10"},         {key::kF11, "F11"},
      {key::kF12, "F12"},             {key::kHome, "Home"},       {key::kUp, "Up"},
      {key::kPgUp, "PgUp"},           {key::kLeft, "Left"},       {key::kRight, "Right"},
      {key::kEnd, "End"},             {key::kDown, "Down"},       {key::kPgDn, "PgDn"},
      {key::kInsert, "Insert"},       {key::kDelete, "Delete"},   {key::kCtrlLeft, "Ctrl+Left"},
      {key::kCtrlRight, "Ctrl+Right"}, {key::kCtrlEnd, "Ctrl+End"}, {key::kCtrlPgDn, "Ctrl+PgDn"},
      {key::kCtrlHome, "Ctrl+Home"},  {key::kCtrlPgUp, "Ctrl+PgUp"}, {key::kCtrlUp, "Ctrl+Up"},
      {key::kCtrlDown, "Ctrl+Down"},  {key::kCtrlInsert, "Ctrl+Insert"}, {key::kCtrlDelete, "Ctrl+Delete"},
  };
  return names;
}

// A printable character is its own name, a letter in upper case (the screens
// take letters in either case).
bool NameOf(KeyCode k, std::string& name) {
  if (k > 32 && k < 127) {
    name = std::string(1, static_cast<char>(k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k));
    return true;
  }
  const auto found = KeyNames().find(k);
  if (found == KeyNames().end()) return false;
  name = found->second;
  return true;
}

bool PrintKeys(const char* screen, const std::vector<KeyCode>& keys) {
  std::vector<std::string> printed;
  for (const KeyCode k : keys) {
    std::string name;
    if (!NameOf(k, name)) {
      std::fprintf(stderr, "code_tables: the %s acts on key code %d, which has no name here\n", screen, k);
      return false;
    }
    if (std::find(printed.begin(), printed.end(), name) != printed.end()) continue;  // R and r
    printed.push_back(name);
    std::printf("key %s %s\n", screen, name.c_str());
  }
  return true;
}

int Print() {
  for (const MenuKey& k : MainMenuKeys()) {
    std::string name;
    std::string confirm;
    if (!NameOf(k.key, name) || (k.confirm != 0 && !NameOf(k.confirm, confirm))) {
      std::fprintf(stderr, "code_tables: the menu acts on key code %d, which has no name here\n", k.key);
      return 1;
    }
    std::printf("key menu %s%s\n", name.c_str(), k.confirm != 0 ? (" then " + confirm).c_str() : "");
  }
  if (!PrintKeys("editor", EditorKeys()) || !PrintKeys("list", WeaponListKeys())) return 1;

  const HelicopterNames names = BuiltInHelicopterNames();
  for (int h = 1; h <= kHelicopterCount; ++h)
    std::printf("helicopter %s %d\n", names[static_cast<std::size_t>(h)].c_str(), HelicopterSlotCount(h));

  for (const ScreenLayout& layout : kScreenLayouts) std::printf("size %d x %d\n", layout.size.cols, layout.size.rows);

  const std::string image = kGameImageName;
  const std::string database = kWeaponDbName;
  for (const std::string& file : {image, BackupName(image), database, BackupName(database),
                                  std::string(kReadmeFileName), UnsavedLoadoutName(image), UnsavedLoadoutName(image, 1),
                                  DefaultLoadoutFileName(image)})
    std::printf("file %s\n", file.c_str());
  return 0;
}

}  // namespace
}  // namespace koredit

int main() { return koredit::Print(); }
