// The game folder's rule for links: what stands at a name koredit writes
// there is opened as itself, or through a symbolic link of the user's, and
// refused as another user's link, a link to a link, or a second link of a
// file where it or the folder is another user's, the refusal naming what
// the name is and whose; an ordinary file is opened whoever owns it. The
// owners of another user are the file layer's owner operation's answer
// (so that the rule runs on Windows too, where no file can be given away),
// and on Linux, as root, real ones.
#include "fileio/link_rule.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "fileio/file_owner.h"
#include "fileio/folder.h"
#include "fileio/native_calls.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "fileio/system_calls.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kOtherUser[] = "S-1-5-21-1000-2000-3000-1001";
constexpr bool kSymbolicLinksMade = false;  // not without a privilege
#else
constexpr char kOtherUser[] = "65533";
constexpr bool kSymbolicLinksMade = true;
#endif

// The owner operation answering kOtherUser for the names in others (a file
// by the name its caller gives it, the folder as "the game folder").
class OthersOwn {
 public:
  explicit OthersOwn(std::set<std::string> others)
      : others_(std::move(others)),
        hook_{[this](const FileCall& c) {
                FileCallFault fault;
                if (c.kind == FileCallKind::kOwner && others_.count(std::string(c.file)) != 0) fault.owner = kOtherUser;
                return fault;
              },
              {}},
        previous_(SetFileCallHook(&hook_)) {}
  ~OthersOwn() { SetFileCallHook(previous_); }
  OthersOwn(const OthersOwn&) = delete;
  OthersOwn& operator=(const OthersOwn&) = delete;

 private:
  std::set<std::string> others_;
  FileCallHook hook_;
  FileCallHook* previous_;
};

const std::string& Other() {
  static const std::string kShown = native::OwnerName(kOtherUser);
  return kShown;
}
std::string User() { return FileOwner::OfProcess().Printable(); }

void Put(const std::string& name, const std::string& bytes) { WriteFileBytes(name, bytes); }

struct RuleCase {
  const char* name;
  bool symbolicLinks;  // the case makes one: a privilege on Windows
  std::function<void()> make;
  std::set<std::string> others;  // whose owner is another user
  // What the open gives: the bytes of the file opened; or none, with the
  // refusal's words, or with nothing (ENOENT) when both are empty.
  std::string opens;
  std::string refusal;
  bool throughLink = false;
};

TEST(GameFolderLinks, EachKindOfNameIsOpenedOrRefusedByTheRule) {
  const std::string link = "WEAP.DB is a symbolic link to ";
  const RuleCase cases[] = {
      {"a file of its own, of another user", false, [] { Put("WEAP.DB", "plain"); }, {"WEAP.DB"}, "plain", ""},
      {"a file of the user's in another user's folder", false, [] { Put("WEAP.DB", "plain"); }, {"the game folder"},
       "plain", ""},
      {"the user's link", true,
       [] {
         Put("store/real", "real");
         fs::create_symlink("store/real", "WEAP.DB");
       },
       {}, "real", "", true},
      {"another user's link", true,
       [] {
         Put("store/real", "real");
         fs::create_symlink("store/real", "WEAP.DB");
       },
       {"WEAP.DB"}, "",
       link + "store/real, owned by " + Other() +
           ": koredit follows a link in the game folder only when it is owned by " + User()},
      {"the user's link to a link", true,
       [] {
         Put("store/real", "real");
         fs::create_symlink("store/real", "WEAP.LNK");
         fs::create_symlink("WEAP.LNK", "WEAP.DB");
       },
       {}, "", link + "WEAP.LNK, itself a link: koredit follows one link only"},
      {"the user's link that leads nowhere", true, [] { fs::create_symlink("store/gone", "WEAP.DB"); }, {}, "", ""},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.symbolicLinks && !kSymbolicLinksMade) continue;
    TemporaryFolder here{TemporaryFolder::Enter::kYes};
    fs::create_directory("store");
    c.make();
    const Folder folder = OpenFolder(AT_FDCWD, ".", "the game folder");
    const OthersOwn owners(c.others);
    bool throughLink = false;
    try {
      const File file = OpenByGameFolderRule(folder.fd(), "WEAP.DB", O_RDONLY, "WEAP.DB", &throughLink);
      EXPECT_TRUE(c.refusal.empty()) << "opened, not refused";
      if (c.opens.empty()) {
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(errno, ENOENT);
        continue;
      }
      ASSERT_TRUE(file.IsOpen()) << errno;
      std::string bytes(64, '\0');
      bytes.resize(ReadAt(file.fd(), bytes.data(), bytes.size(), 0, "WEAP.DB"));
      EXPECT_EQ(bytes, c.opens);
      EXPECT_EQ(throughLink, c.throughLink);
      // Looked at by name, the rule lets it be too.
      EXPECT_NO_THROW(CheckByGameFolderRule(folder.fd(), "WEAP.DB", "WEAP.DB"));
    } catch (const FileError& e) {
      EXPECT_EQ(e.error, kErrorForeignLink);
      EXPECT_EQ(e.what(), c.refusal);
      EXPECT_EQ(e.file, "WEAP.DB");
      try {
        CheckByGameFolderRule(folder.fd(), "WEAP.DB", "WEAP.DB");
        ADD_FAILURE() << "refused when opened, not when looked at";
      } catch (const FileError& looked) {
        EXPECT_EQ(looked.what(), c.refusal);
      }
    }
  }
}

TEST(GameFolderLinks, ASecondLinkIsWrittenOnlyWhereItAndTheFolderAreTheUsers) {
  struct Case {
    const char* name;
    std::set<std::string> others;
    std::string refusal;  // empty: let be
  };
  const std::string second = "WEAP.DB is a second link of a file (2 links) owned by ";
  const std::string tail = ": koredit writes a file of several links only when it and its folder are owned by ";
  const Case cases[] = {
      {"both the user's", {}, ""},
      {"in another user's folder", {"the game folder"}, second + User() + ", in a folder owned by " + Other() + tail + User()},
      {"another user's file", {"WEAP.DB"}, second + Other() + ", in a folder owned by " + User() + tail + User()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder here{TemporaryFolder::Enter::kYes};
    Put("WEAP.DB", "shared");
    fs::create_hard_link("WEAP.DB", "other-name");
    const Folder folder = OpenFolder(AT_FDCWD, ".", "the game folder");
    const OthersOwn owners(c.others);
    const File file = OpenByGameFolderRule(folder.fd(), "WEAP.DB", O_RDONLY, "WEAP.DB");
    ASSERT_TRUE(file.IsOpen());
    try {
      CheckSecondLinks(folder.fd(), file.fd(), StatusOf(file), "WEAP.DB");
      EXPECT_TRUE(c.refusal.empty()) << "let be";
      EXPECT_NO_THROW(CheckByGameFolderRule(folder.fd(), "WEAP.DB", "WEAP.DB"));
    } catch (const FileError& e) {
      EXPECT_EQ(e.error, kErrorForeignLink);
      EXPECT_EQ(e.what(), c.refusal);
      EXPECT_THROW(CheckByGameFolderRule(folder.fd(), "WEAP.DB", "WEAP.DB"), FileError);
    }
  }
}

// A replacement under the rule writes nothing through what it refuses, and
// leaves no file beside it.
TEST(GameFolderLinks, AReplacementRefusedWritesNothing) {
  struct Case {
    const char* name;
    bool symbolicLink;
    std::set<std::string> others;
  };
  const Case cases[] = {
      {"another user's link", true, {"WEAP.DB"}},
      {"a second link in another user's folder", false, {"the game folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.symbolicLink && !kSymbolicLinksMade) continue;
    TemporaryFolder here{TemporaryFolder::Enter::kYes};
    fs::create_directory("elsewhere");
    Put("elsewhere/secret", "secret");
    if (c.symbolicLink) {
      fs::create_symlink("elsewhere/secret", "WEAP.DB");
    } else {
      fs::create_hard_link("elsewhere/secret", "WEAP.DB");
    }
    const Folder folder = OpenFolder(AT_FDCWD, ".", "the game folder");
    const OthersOwn owners(c.others);
    for (const WriteInPlace inPlace : {WriteInPlace::kNever, WriteInPlace::kWhenNeeded}) {
      try {
        ReplaceFile(folder.fd(), "WEAP.DB", "5192,HellFire\r\n", "WEAP.DB",
                    ReplaceRules{.inPlace = inPlace, .link = LinkAtName::kGameFolderRule});
        ADD_FAILURE() << "replaced";
      } catch (const FileError& e) {
        EXPECT_EQ(e.error, kErrorForeignLink) << e.what();
      }
      EXPECT_EQ(ReadFileBytes("elsewhere/secret"), "secret");
      EXPECT_EQ(NamesIn(), (std::set<std::string>{"WEAP.DB", "elsewhere"}));
      EXPECT_EQ(NamesIn("elsewhere"), (std::set<std::string>{"secret"}));
    }
  }
}

#ifndef _WIN32
// With real owners: a link root did not make, in a folder of its own, and a
// folder given to another user.
TEST(GameFolderLinks, RealOwnersOfAnotherUserAreRefused) {
  if (!FileOwner::OfProcess().IsSuperuser()) GTEST_SKIP() << "giving files away needs root";
  TemporaryFolder here{TemporaryFolder::Enter::kYes};
  fs::create_directory("game");
  Put("secret", "secret");
  fs::create_symlink("../secret", "game/WEAP.DB");
  ASSERT_EQ(::lchown("game/WEAP.DB", 65533, 65533), 0);
  const Folder game = OpenFolder(AT_FDCWD, "game", "the game folder");
  try {
    OpenByGameFolderRule(game.fd(), "WEAP.DB", O_RDWR, "WEAP.DB");
    ADD_FAILURE() << "followed another user's link";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "WEAP.DB is a symbolic link to ../secret, owned by uid 65533: koredit follows a link in the game folder "
              "only when it is owned by uid 0");
  }
  fs::remove("game/WEAP.DB");
  fs::create_hard_link("secret", "game/WEAP.DB");
  ASSERT_EQ(::chown("game", 65533, 65533), 0);
  const File file = OpenByGameFolderRule(game.fd(), "WEAP.DB", O_RDWR, "WEAP.DB");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_THROW(CheckSecondLinks(game.fd(), file.fd(), StatusOf(file), "WEAP.DB"), FileError);
  EXPECT_EQ(ReadFileBytes("secret"), "secret");
}
#endif

}  // namespace
}  // namespace koredit
