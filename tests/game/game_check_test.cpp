#include "game/game_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace koredit {
namespace {

std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 7;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

std::string DosProgram(const char* start, std::size_t size) {
  std::string bytes = Noise(size);
  bytes.replace(0, 2, start);
  return bytes;
}

std::string Text(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "Read me first: the game runs from C:\\KOR.\r\n";
  return text.substr(0, size);
}

TEST(GameFileCheck, ADosProgramLongEnoughToHoldTheSlotArea) {
  struct Case {
    const char* name;
    std::string bytes;
    bool created = false;
    GameFileDoubt doubt;
    const char* why = nullptr;  // in the text after "kor.exe is not a DOS program of 237,813 bytes or more "
  };
  const Case cases[] = {
      {.name = "created empty", .bytes = "", .created = true, .doubt = GameFileDoubt::kCreatedEmpty,
          .why = "(it is empty: koredit created it, as the folder held no game file)"},
      {.name = "found empty", .bytes = "", .doubt = GameFileDoubt::kEmpty, .why = "(it is empty)"},
      {.name = "one byte", .bytes = "M", .doubt = GameFileDoubt::kTooShort, .why = "(it is 1 byte)"},
      {.name = "2 bytes MZ", .bytes = "MZ", .doubt = GameFileDoubt::kTooShort, .why = "(it is 2 bytes)"},
      {.name = "237,812 bytes with MZ", .bytes = DosProgram("MZ", 237812), .doubt = GameFileDoubt::kTooShort,
          .why = "(it is 237,812 bytes)"},
      {.name = "237,813 bytes with MZ", .bytes = DosProgram("MZ", 237813), .doubt = GameFileDoubt::kNone},
      {.name = "ZM", .bytes = DosProgram("ZM", 237813), .doubt = GameFileDoubt::kNone},
      {.name = "a megabyte with MZ", .bytes = DosProgram("MZ", 1 << 20), .doubt = GameFileDoubt::kNone},
      {.name = "mz in lower case", .bytes = DosProgram("mz", 237813), .doubt = GameFileDoubt::kNotDos,
          .why = "(it does not start as a DOS program does)"},
      {.name = "short noise", .bytes = Noise(5000), .doubt = GameFileDoubt::kTooShort, .why = "(it is 5,000 bytes)"},
      {.name = "noise", .bytes = Noise(237813), .doubt = GameFileDoubt::kNotDos,
          .why = "(it does not start as a DOS program does)"},
      {.name = "a text file", .bytes = Text(240000), .doubt = GameFileDoubt::kNotDos,
          .why = "(it does not start as a DOS program does)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameFileCheck check = CheckGameFile(c.bytes, c.bytes.size(), c.created);
    EXPECT_EQ(check.doubt, c.doubt);
    EXPECT_EQ(check.size, c.bytes.size());
    EXPECT_EQ(GameFileDoubtText("kor.exe", check),
              c.why == nullptr ? std::string() : std::string("kor.exe is not a DOS program of 237,813 bytes or more ") + c.why);
  }
  // The name as found in the folder.
  EXPECT_EQ(GameFileDoubtText("KOR.EXE", CheckGameFile("MZ", 2, false)),
            "KOR.EXE is not a DOS program of 237,813 bytes or more (it is 2 bytes)");
}

TEST(GameFileCheck, SizesAreWrittenInGroupsOfThreeDigits) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {237813, "237,813"}, {1234567, "1,234,567"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(GroupedDigits(n), text);
}

}  // namespace
}  // namespace koredit
