// What the Windows file layer does of its own: the paths it hands the
// system (full by Windows' rules, in the form that takes any length), the
// names within a folder resolved as Windows resolves them (trailing dots
// and spaces, case, short names, devices), a folder held open through its
// handle whatever becomes of its path, and koredit's temporary files hidden
// while they are temporary and never the files they become.
#include <windows.h>
#undef ReplaceFile  // the Win32 call's name, which is the program's too

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "fileio/folder.h"
#include "fileio/native_calls.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

DWORD AttributesOf(const fs::path& path) { return GetFileAttributesW(path.wstring().c_str()); }

bool IsHidden(const fs::path& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

FileIdentity IdentityIn(int folder, const std::string& name) {
  FileStatus st{};
  EXPECT_EQ(native::Fstatat(folder, name.c_str(), &st, 0), 0) << name << ": " << std::strerror(errno);
  return IdentityOf(st);
}

// The process's current folder, as the layer tells it with no folder
// entered.
std::string ProcessFolder() {
  std::string here;
  EXPECT_EQ(native::CurrentFolder(here), 0);
  return here;
}

TEST(WindowsPaths, ArePassedToTheSystemFullAndInTheFormOfAnyLength) {
  const TemporaryFolder folder(TemporaryFolder::Enter::kYes);
  const std::string here = ProcessFolder();
  const std::string above = here.substr(0, here.find_last_of('\\'));
  std::string deep = "C:\\Games";
  while (deep.size() < 300) deep += "\\folder";
  deep += "\\KOR.EXE";
  const struct {
    std::string path;
    std::string handed;
  } cases[] = {
      {"C:\\Games\\KOR\\KOR.EXE", "\\\\?\\C:\\Games\\KOR\\KOR.EXE"},
      {"C:/Games/KOR/./sub/../KOR.EXE", "\\\\?\\C:\\Games\\KOR\\KOR.EXE"},
      {"kor\\KOR.EXE", "\\\\?\\" + here + "\\kor\\KOR.EXE"},
      {"kor/WEAP.DB", "\\\\?\\" + here + "\\kor\\WEAP.DB"},
      {"..\\KOR.EXE", "\\\\?\\" + above + "\\KOR.EXE"},
      {"\\\\server\\share\\KOR\\KOR.EXE", "\\\\?\\UNC\\server\\share\\KOR\\KOR.EXE"},
      {"//server/share/KOR", "\\\\?\\UNC\\server\\share\\KOR"},
      {"\\\\?\\C:\\Games\\KOR", "\\\\?\\C:\\Games\\KOR"},
      {"C:\\Games\\kor.exe.orig.", "\\\\?\\C:\\Games\\kor.exe.orig"},
      {"C:\\Games\\KOR.EXE  ", "\\\\?\\C:\\Games\\KOR.EXE"},
      {deep, "\\\\?\\" + deep},
      {"NUL", "\\\\.\\NUL"},
  };
  for (const auto& c : cases) EXPECT_EQ(native::SystemPathOf(c.path.c_str()), c.handed) << c.path;
}

// A folder of the test's own with KOR.EXE and kor.exe.orig in it, open.
class WindowsNames : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(folder_.path() / "KOR.EXE", "MZ");
    WriteFileBytes(folder_.path() / "kor.exe.orig", "MZ original");
    fd_ = native::Open(folder_.path().string().c_str(), O_RDONLY | O_DIRECTORY, 0);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { native::Close(fd_); }

  // The name Windows gives the file at name, in 8.3 form, where the
  // drive makes such names.
  std::optional<std::string> ShortNameOf(const std::string& name) const {
    wchar_t shortPath[MAX_PATH];
    const DWORD n = GetShortPathNameW((folder_.path() / name).wstring().c_str(), shortPath, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    const std::wstring found(shortPath, n);
    const std::wstring last = found.substr(found.find_last_of(L'\\') + 1);
    if (last == Wide(name)) return std::nullopt;
    return fs::path(last).string();
  }

  TemporaryFolder folder_;
  int fd_ = -1;
};

TEST_F(WindowsNames, LeadToTheFileWindowsResolvesThemTo) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"kor.exe", "KOR.EXE"},
      {"KOR.EXE ", "KOR.EXE"},
      {"kor.exe.", "KOR.EXE"},
      {"Kor.Exe . .", "KOR.EXE"},
      {"./KOR.EXE", "KOR.EXE"},
      {"KOR.EXE.ORIG.", "kor.exe.orig"},
  };
  for (const auto& c : cases) EXPECT_EQ(IdentityIn(fd_, c.name), IdentityIn(fd_, c.file)) << c.name;
  const std::optional<std::string> shortName = ShortNameOf("kor.exe.orig");
  if (!shortName) GTEST_SKIP() << "this drive makes no 8.3 names";
  EXPECT_EQ(IdentityIn(fd_, *shortName), IdentityIn(fd_, "kor.exe.orig")) << *shortName;
}

TEST_F(WindowsNames, AreMadeAsWindowsResolvesThem) {
  const int made = native::Openat(fd_, "notes.txt. ", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(made, 0) << std::strerror(errno);
  native::Close(made);
  EXPECT_TRUE(NamesIn(folder_.path()).count("notes.txt")) << "the name was not made as Windows resolves it";
  EXPECT_EQ(native::Openat(fd_, "KOR.EXE.", O_WRONLY | O_CREAT | O_EXCL, 0644), -1);
  EXPECT_EQ(errno, EEXIST);
  // A device's name is the device in every folder, as Windows has it.
  const int device = native::Openat(fd_, "NUL", O_WRONLY, 0);
  ASSERT_GE(device, 0) << std::strerror(errno);
  EXPECT_EQ(native::Write(device, "x", 1), 1);
  native::Close(device);
  EXPECT_EQ(NamesIn(folder_.path()), (std::set<std::string>{"KOR.EXE", "kor.exe.orig", "notes.txt"}));
}

// The game folder held open (as a descriptor, and as the folder entered),
// then its path given to another folder: no call reaches that folder. On
// Windows itself the rename is refused while the folder holds open files,
// and the calls go on in the folder held; under Wine it goes through, and
// Wine then refuses the calls within the folder moved away.
TEST(WindowsHeldFolder, NoCallReachesAFolderPutInItsPlace) {
  const TemporaryFolder place;
  const fs::path outer = place.path() / "outer";
  const fs::path game = outer / "game";
  fs::create_directories(game);
  WriteFileBytes(game / "KOR.EXE", "MZ");
  const std::string before = ProcessFolder();
  const int held = native::Open(game.string().c_str(), O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(held, 0);
  const int open = native::Openat(held, "KOR.EXE", O_RDONLY, 0);
  ASSERT_GE(open, 0);
  ASSERT_EQ(native::EnterFolder(game.string().c_str()), 0);

  const fs::path moved = place.path() / "moved";
  const bool renamed = MoveFileExW(outer.wstring().c_str(), moved.wstring().c_str(), 0) != FALSE;
  if (renamed) fs::create_directories(game);
  const int a = native::Openat(held, "a.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  const int b = native::Openat(AT_FDCWD, "b.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (a >= 0) native::Close(a);
  if (b >= 0) native::Close(b);
  bool made = true;
  try {
    CreateFileSafely(held, "c.txt", "made whole", "c.txt", 0644);
  } catch (const FileError&) {
    made = false;
  }
  native::Close(open);
  native::Close(held);
  ASSERT_EQ(native::EnterFolder(before.c_str()), 0);

  if (!renamed) {
    EXPECT_EQ(NamesIn(game), (std::set<std::string>{"KOR.EXE", "a.txt", "b.txt", "c.txt"}));
    return;
  }
  EXPECT_TRUE(NamesIn(game).empty()) << "a call went into the folder put in the held one's place";
  // What a call said it made is in the folder held (Wine may make a file
  // there and still fail the call).
  const fs::path kept = moved / "game";
  if (a >= 0) {
    EXPECT_TRUE(fs::exists(kept / "a.txt"));
  }
  if (b >= 0) {
    EXPECT_TRUE(fs::exists(kept / "b.txt"));
  }
  if (made) {
    EXPECT_EQ(ReadFileBytes(kept / "c.txt"), "made whole");
  }
}

// A temporary file is made hidden: the attribute is the file's own, and
// goes with it under another name (Wine would show a name that begins with
// a dot as hidden whatever the file's attributes say).
TEST(WindowsTemporaryFiles, AreMadeHidden) {
  const TemporaryFolder folder;
  const int fd = native::Open(folder.path().string().c_str(), O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(fd, 0);
  std::string temp = ".koredit-tmp-XXXXXX";
  const int made = sys::Mkstempat(fd, temp.data(), "WEAP.DB");
  ASSERT_GE(made, 0) << std::strerror(errno);
  native::Close(made);
  native::Close(fd);
  const fs::path moved = folder.path() / "moved.txt";
  ASSERT_TRUE(MoveFileExW((folder.path() / temp).wstring().c_str(), moved.wstring().c_str(), 0));
  EXPECT_TRUE(IsHidden(moved));
}

// Where linkError is given, the file system cannot refuse an existing name
// in a rename (EINVAL for the flag), so that a new file is put in place by
// a second name, or where the link fails with linkError (EPERM: no hard
// links either), by a plain rename once the name is seen free.
FileCallHook RenameRefusingNoName(std::optional<int> linkError) {
  return FileCallHook{[linkError](const FileCall& call) {
                        if (!linkError) return FileCallFault{};
                        if (call.kind == FileCallKind::kRename && call.offset == 1) return FileCallFault{EINVAL};
                        if (call.kind == FileCallKind::kLink) return FileCallFault{*linkError};
                        return FileCallFault{};
                      },
                      {}};
}

TEST(WindowsTemporaryFiles, TheFilesTheyBecomeAreHiddenOnlyWhereTheOldOnesWere) {
  const struct {
    const char* what;
    const char* name;
    std::optional<DWORD> old;  // the attributes of the file replaced, if any
    bool create = false;       // made with CreateFileSafely, else ReplaceFile
    bool hidden;
    // Where given, the rename cannot refuse a name, and the link fails with
    // this (0: it works).
    std::optional<int> linkError = std::nullopt;
  } cases[] = {
      {"a new backup", "kor.exe.orig", std::nullopt, true, false},
      {"a new backup, by a second name", "kor.exe.orig", std::nullopt, true, false, 0},
      {"a new backup, by a rename once its name is seen free", "kor.exe.orig", std::nullopt, true, false, EPERM},
      {"a new export", "a.txt", std::nullopt, false, false},
      {"a visible file replaced", "WEAP.DB", FILE_ATTRIBUTE_NORMAL, false, false},
      {"a hidden file replaced", "WEAP.DB", FILE_ATTRIBUTE_HIDDEN, false, true},
      {"a hidden archive file replaced", "b.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false, true},
  };
  for (const auto& c : cases) {
    const TemporaryFolder folder;
    const fs::path file = folder.path() / c.name;
    if (c.old) {
      WriteFileBytes(file, "old bytes");
      ASSERT_TRUE(SetFileAttributesW(file.wstring().c_str(), *c.old)) << c.what;
    }
    const int fd = native::Open(folder.path().string().c_str(), O_RDONLY | O_DIRECTORY, 0);
    ASSERT_GE(fd, 0);
    FileCallHook hook = RenameRefusingNoName(c.linkError);
    FileCallHook* previous = SetFileCallHook(&hook);
    if (c.create) {
      CreateFileSafely(fd, c.name, "new bytes", c.name, 0644);
    } else {
      ReplaceFile(fd, c.name, "new bytes", c.name);
    }
    SetFileCallHook(previous);
    native::Close(fd);
    EXPECT_EQ(IsHidden(file), c.hidden) << c.what;
    EXPECT_EQ(ReadFileBytes(file), "new bytes") << c.what;
    EXPECT_EQ(NamesIn(folder.path()).size(), 1u) << c.what;
  }
}

TEST(WindowsTemporaryFiles, AHiddenLeftoverIsFoundAndRemoved) {
  const TemporaryFolder folder;
  const fs::path leftover = folder.path() / ".koredit-tmp-Ab12cd";
  WriteFileBytes(leftover, "half a save");
  ASSERT_TRUE(SetFileAttributesW(leftover.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
  const int fd = native::Open(folder.path().string().c_str(), O_RDONLY | O_DIRECTORY, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(TemporaryFilesIn(fd), std::vector<std::string>{".koredit-tmp-Ab12cd"});
  RemoveLeftoverTemporaryFiles(fd);
  native::Close(fd);
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

}  // namespace
}  // namespace koredit
