// Splitting paths into folder and name, and telling absolute ones, as each
// system spells them.
#include "fileio/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace koredit {
namespace {

// A path with the folder, name and absoluteness expected of it. A bare name has the folder ".",
// never an empty one.
struct PathCase {
  std::string path;
  std::string folder;
  std::string name;
  bool absolute;
};

// The cases with forward slashes hold on both systems; those whose meaning depends on the system
// are added after them.
std::vector<PathCase> Cases() {
  std::vector<PathCase> cases = {
      {"WEAP.DB", ".", "WEAP.DB", false},
      {"games/kor/WEAP.DB", "games/kor", "WEAP.DB", false},
      {"/games/kor/WEAP.DB", "/games/kor", "WEAP.DB", true},
      {"/kor.exe", "/", "kor.exe", true},
  };
#ifdef _WIN32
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
  // Kept as the way back, since the current folder belongs to the whole process.
  const std::optional<std::string> start = CurrentFolder();
  ASSERT_TRUE(start.has_value());
  ASSERT_TRUE(IsAbsolutePath(*start)) << *start;
  ASSERT_TRUE(EnterFolder(DirName(*start)));
  const std::optional<std::string> parent = CurrentFolder();
  // Goes back before parent is checked, because a failed ASSERT ends the test and would leave
  // later ones in the wrong folder.
  ASSERT_TRUE(EnterFolder(*start));
  ASSERT_TRUE(parent.has_value());
  EXPECT_EQ(*parent, DirName(*start));
  EXPECT_FALSE(EnterFolder(*start + "/no such folder"));
}

// Names as Windows resolves them from the folder they are named in, and
// where Windows' own rules must decide instead.
TEST(Paths, NamesWithinAFolderAreResolvedAsWindowsResolvesThem) {
  // An empty optional means that the name is not resolved here, as with "..", device names and
  // full paths. An empty string is a result of its own: the folder itself, as for ".". Trailing
  // dots and spaces go from the last part, so "kor.exe . ." gives "kor.exe", but a part before a
  // slash loses a single dot only: "sub../a.txt" gives "sub.\a.txt", and "sub /a.txt" keeps its
  // space.
  const struct {
    std::string path;
    std::optional<std::string> within;
  } cases[] = {
      {"KOR.EXE", "KOR.EXE"},
      {"kor.exe.orig.", "kor.exe.orig"},
      {"KOR.EXE ", "KOR.EXE"},
      {"kor.exe . .", "kor.exe"},
      {"weap.db", "weap.db"},
      {"sub/a.txt", "sub\\a.txt"},
      {"sub\\\\a.txt", "sub\\a.txt"},
      {"./sub/./a.txt", "sub\\a.txt"},
      {"sub./a.txt", "sub\\a.txt"},
      {"sub /a.txt", "sub \\a.txt"},
      {".koredit-tmp-Ab12cd", ".koredit-tmp-Ab12cd"},
      {"...txt", "...txt"},
      {".", ""},
      {"./", ""},
      {"..", std::nullopt},
      {"../a.txt", std::nullopt},
      {"sub/../a.txt", std::nullopt},
      {"...", std::nullopt},
      {". .", std::nullopt},
      {"sub../a.txt", "sub.\\a.txt"},
      {".../a.txt", std::nullopt},
      {"NUL", std::nullopt},
      {"nul.txt", std::nullopt},
      {"sub/Con", std::nullopt},
      {"COM1", std::nullopt},
      {"lpt9.log", std::nullopt},
      {"COM\xC2\xB9", std::nullopt},
      {"CONOUT$", std::nullopt},
      {"AUX .txt", std::nullopt},
      {"COM10", "COM10"},
      {"console.txt", "console.txt"},
      {"nullish", "nullish"},
      {"\\\\server\\share", std::nullopt},
      {"/a.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsNameWithin(c.path), c.within) << c.path;
  // This strips one name without judging it: a name of dots alone becomes empty here, where
  // WindowsNameWithin gives no name at all.
  EXPECT_EQ(WindowsResolvedName("kor.exe.orig. . "), "kor.exe.orig");
  EXPECT_EQ(WindowsResolvedName("..."), "");
}

TEST(Paths, FullWindowsPathsTakeTheFormOfAnyLength) {
  // Over 300 characters, beyond the 260 of MAX_PATH that ordinary Windows paths are held to.
  const std::string deep = "C:\\" + std::string(300, 'd') + "\\KOR.EXE";
  const struct {
    std::string full;
    std::string form;
  } cases[] = {
      {"C:\\Games\\KOR\\KOR.EXE", "\\\\?\\C:\\Games\\KOR\\KOR.EXE"},
      {"z:\\tmp", "\\\\?\\z:\\tmp"},
      {"C:\\", "\\\\?\\C:\\"},
      {"\\\\server\\share\\KOR\\KOR.EXE", "\\\\?\\UNC\\server\\share\\KOR\\KOR.EXE"},
      {"\\\\?\\C:\\Games", "\\\\?\\C:\\Games"},
      {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share"},
      {"\\\\.\\NUL", "\\\\.\\NUL"},
      {"\\??\\C:\\x", "\\??\\C:\\x"},
      {deep, "\\\\?\\" + deep},
      // No full path: handed on as it is.
      {"C:", "C:"},
      {"C:games", "C:games"},
      {"games\\kor", "games\\kor"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsLongPath(c.full), c.form) << c.full;
}

}  // namespace
}  // namespace koredit
