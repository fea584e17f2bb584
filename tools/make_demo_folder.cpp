// Writes a demo game folder: a synthetic kor.exe of 237,813 bytes that starts
// as a DOS program does ("MZ"), whose slot area holds the built-in defaults
// and whose other bytes hold a visible pattern, a WEAP.DB naming the default
// weapons, and README.DOC.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "game/game_image.h"
#include "loadout/defaults.h"

using namespace koredit;

namespace {

// The byte the demo kor.exe holds at offset i outside the slot records.
unsigned char PatternByte(std::size_t i) { return static_cast<unsigned char>('A' + i % 26); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_demo_folder DIR README.DOC\n";
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);

  // As short as a game file can be.
  std::string image(kGameImageLeastSize, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(PatternByte(i));
  image.replace(0, 2, "MZ");
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    unsigned char record[kSlotRecordSize];
    EncodeSlot(DefaultSlot(defaults, slot), record);
    for (int b = 0; b < kSlotRecordSize; ++b) image[static_cast<std::size_t>(SlotPosition(slot) + b)] = static_cast<char>(record[b]);
  }
  std::ofstream(dir + "/kor.exe", std::ios::binary) << image;

  const char* weapons[][2] = {
      {"4576", "7.62 mm Gun (Black Hawk)"}, {"4620", "7.62 mm Gun X 5(Black Hawk)"},
      {"4708", "25 mm X 5 Gun (Osprey)"},   {"4928", "Killer Cannons!(GUN)"},
      {"4972", "30 mm Chain Gun (Apache)"}, {"5016", "20 mm Chain Gun (KOR)"},
      {"5104", "FFAR"},                     {"5148", "TOW"},
      {"5192", "HellFire"},                 {"5236", "Stinger"},
      {"5280", "Side Winder"},              {"5412", "Super Missile 1"},
  };
  std::ofstream db(dir + "/WEAP.DB", std::ios::binary);
  for (const auto& w : weapons) db << w[0] << ',' << w[1] << "\r\n";

  std::ifstream readme(argv[2], std::ios::binary);
  std::ofstream(dir + "/README.DOC", std::ios::binary) << readme.rdbuf();
  return 0;
}
