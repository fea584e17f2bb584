// Splitting paths into folder and name, and telling absolute ones, as each
// system spells them.
#include "fileio/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koredit {
namespace {

struct PathCase {
  std::string path;
  std::string folder;
  std::string name;
  bool absolute;
};

std::vector<PathCase> Cases() {
  // A bare name lies in ".", not in an empty folder name, and a file in the root keeps the slash
  // as its folder: "/kor.exe" gives "/".
  std::vector<PathCase> cases = {
      {"WEAP.DB", ".", "WEAP.DB", false},
      {"games/kor/WEAP.DB", "games/kor", "WEAP.DB", false},
      {"/games/kor/WEAP.DB", "/games/kor", "WEAP.DB", true},
      {"/kor.exe", "/", "kor.exe", true},
  };
#ifdef _WIN32
  // "C:\" keeps its backslash, because "C:" alone means the current folder of that drive. A drive
  // letter or a leading separator is enough to count as absolute here, even in "C:KOR.EXE".
  const std::vector<PathCase> windows = {
      {"C:\\Games\\KOR\\KOR.EXE", "C:\\Games\\KOR", "KOR.EXE", true},
      {"C:\\KOR.EXE", "C:\\", "KOR.EXE", true},
      {"C:KOR.EXE", "C:", "KOR.EXE", true},
      {"Games\\KOR/WEAP.DB", "Games\\KOR", "WEAP.DB", false},
      {"\\Games\\KOR.EXE", "\\Games", "KOR.EXE", true},
      {"Z:/tmp/game/kor.exe", "Z:/tmp/game", "kor.exe", true},
  };
#else
  // A backslash is a character of a name on Linux.
  const std::vector<PathCase> windows = {
      {"C:\\Games\\KOR.EXE", ".", "C:\\Games\\KOR.EXE", false},
  };
#endif
  cases.insert(cases.end(), windows.begin(), windows.end());
  return cases;
}

TEST(Paths, AreSplitAndToldAbsoluteAsTheSystemSpellsThem) {
  for (const PathCase& c : Cases()) {
    EXPECT_EQ(DirName(c.path), c.folder) << c.path;
    EXPECT_EQ(BaseName(c.path), c.name) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
  }
}

TEST(Paths, TheCurrentFolderIsTheOneEntered) {
  const std::optional<std::string> start = CurrentFolder();
  ASSERT_TRUE(start.has_value());
  ASSERT_TRUE(IsAbsolutePath(*start)) << *start;
  ASSERT_TRUE(EnterFolder(DirName(*start)));
  const std::optional<std::string> parent = CurrentFolder();
  // Go back before looking at parent: the current folder belongs to the whole process, and a
  // failed ASSERT would otherwise leave later tests running in the wrong one.
  ASSERT_TRUE(EnterFolder(*start));
  ASSERT_TRUE(parent.has_value());
  EXPECT_EQ(*parent, DirName(*start));
  // The folder does not exist, so entering it must report false.
  EXPECT_FALSE(EnterFolder(*start + "/no such folder"));
}

}  // namespace
}  // namespace koredit
