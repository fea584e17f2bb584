/*
 * Tests the weapons database from its text form to its file on disk. The first half works in
 * memory: ParseWeaponDb fills a table from bytes, FormatWeaponDb writes one out, and NameWeapon
 * and the comparison functions are held to what a trip through the file would keep. The second
 * half loads and saves real files in a temporary folder, where the FileIdentity obtained by a load
 * is handed to the save that follows. Tables are compared as text through Describe, so a mismatch
 * prints the entries that differ. The POSIX headers serve the child process, ownership and
 * file-size limit used off Windows.
 */
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "fileio/failure_text.h"
#include "fileio/file_owner.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"
#include "weapondb/db_file.h"

namespace koredit {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

struct Named {
  int index;
  std::string name;  // as stored, before padding to 30
};

// Builds the table a test expects: listed entries are present with flag -1, the others stay as a
// fresh table has them. If an index is listed twice, the later one wins.
WeaponDb TableOf(const std::vector<Named>& entries) {
  WeaponDb db{};
  for (const Named& e : entries) {
    db[static_cast<std::size_t>(e.index)].present = -1;
    // Padding before cutting gives 30 characters for any length: Gun grows to 33 and is cut to 30,
    // and a longer name loses its end.
    db[static_cast<std::size_t>(e.index)].name = (e.name + std::string(30, ' ')).substr(0, 30);
  }
  return db;
}

// Spells out line ends and zero bytes, which would otherwise break up a failure message or vanish
// from it.
std::string Visible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

// One line per entry that differs from a fresh table, for readable diffs.
std::string Describe(const WeaponDb& db) {
  std::string out;
  const WeaponDbEntry fresh{};
  for (std::size_t i = 0; i < db.size(); ++i) {
    // Skipping fresh entries keeps the text short. An entry that has just its flag or just its
    // name changed still gets a line, so neither can slip through.
    if (db[i] == fresh) continue;
    out += std::to_string(i) + " " + std::to_string(db[i].present) + " [" + Visible(db[i].name) + "]\n";
  }
  return out;
}

// ---------------------------------------------------------------------------
// The reader

struct ReadCase {
  const char* what;
  std::string file;
  std::vector<Named> entries;
};

TEST(ReadWeaponDb, FieldRules) {
  // Which byte ends a line depends on the whole file. Without any CR, LF does; once a CR occurs, a
  // lone LF ends no line and drops out of names. So Gun, LF, 5192 in a CR file reads as the single
  // name Gun5192, and the HellFire after the next comma is read as a code, 0, and passed over.
  const ReadCase cases[] = {
      {"empty file", "", {}},
      {"one line", "5192,HellFire\r\n", {{15, "HellFire"}}},
      {"no line end at the end", "4576,Gun", {{1, "Gun"}}},
      {"blanks around fields", "   4576 ,  Gun  \r\n", {{1, "Gun"}}},
      {"tabs before a name", "4576,\t Gun\r\n", {{1, "Gun"}}},
      {"blank ends the code, the name follows", "4576 Gun\r\n", {{1, "Gun"}}},
      {"empty name", "4576,\r\n", {{1, ""}}},
      {"code alone takes the next line as its name", "5192\r\nHellFire\r\n", {{15, "HellFire"}}},
      {"CR alone ends lines", "4576,Gun\r5192,HellFire\r", {{1, "Gun"}, {15, "HellFire"}}},
      {"LF-only file", "4576,Gun\n5192,HellFire\n", {{1, "Gun"}, {15, "HellFire"}}},
      {"LF-only file, quoted name over two lines", "4576,\"a\nb\"\n", {{1, "a\r\nb"}}},
      {"LF in a CR file is dropped in a name", "4576,Gun\n5192,HellFire\r\n", {{1, "Gun5192"}}},
      {"LF CR in a CR file is dropped in a name", "4576,Gu\n\rn\r\n", {{1, "Gun"}}},
      {"LF in a CR file is dropped in a quoted name", "4576,\"a\nb\"\r\n", {{1, "ab"}}},
      {"LF in a CR file is dropped before a quote", "4576,\n \"a, b\"\r\n", {{1, "a, b"}}},
      {"LF in a CR file ends the digits of a code", "4576\n,Gun\r\n", {{1, "Gun"}}},
      {"code-0 characters are dropped", "45\0"s "76,G\0un\r\n\0"s, {{1, "Gun"}}},
      {"quoted name keeps commas and blanks", "4576,\"  Gun, big \"  \r\n5192,X\r\n", {{1, "  Gun, big "}, {15, "X"}}},
      {"quoted name keeps line ends", "4576,\"a\r\nb\"\r\n", {{1, "a\r\nb"}}},
      {"text after the closing quote begins a field", "4576,\"Gun\"x\r\n", {{1, "Gun"}}},
      {"unclosed quote runs to the end", "4576,\"Gun\r\n5192,X", {{1, "Gun\r\n5192,X"}}},
      {"comma in a name, a word with digits becomes a code", "4620,Gun, 5192 Big\r\n", {{2, "Gun"}, {15, "Big"}}},
      {"comma in a name, words give code 0", "4620,Gun, big gun\r\n5192,X\r\n", {{2, "Gun"}, {15, "X"}}},
      {"code-0 line is passed over", "0,Hell Fire\r\n4576,Gun\r\n", {{1, "Gun"}}},
      {"blank lines are passed over", "\r\n\r\n4576,Gun\r\n\r\n", {{1, "Gun"}}},
      {"off-grid code lands on the nearest entry", "5200,X\r\n5214,Y\r\n", {{15, "X"}, {16, "Y"}}},
      {"fractions round to even", "5191.5,A\r\n4554.5,B\r\n+4664.50,C\r\n4575.51,D\r\n",
       {{15, "A"}, {0, "B"}, {3, "C"}, {1, "D"}}},
      {"the number ends at the first non-digit", "4576abc,Gun\r\n", {{1, "Gun"}}},
      {"codes 4510 to 4554 land on entry 0", "4510,Zero\r\n4554,Zero2\r\n", {{0, "Zero2"}}},
      {"highest code of entry 100", "8954,Last\r\n", {{100, "Last"}}},
      {"later line wins", "5192,A\r\n5200,B\r\n", {{15, "B"}}},
      {"name cut to 30", "4576,123456789012345678901234567890XYZ\r\n", {{1, "123456789012345678901234567890"}}},
      {"a byte-order mark is no part of the first code", "\xEF\xBB\xBF" "4576,Gun\r\n5192,X\r\n", {{1, "Gun"}, {15, "X"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, because parsing leaves entries the file does not mention as they
    // were.
    WeaponDb db{};
    const auto fault = ParseWeaponDb(c.file, db);
    // The streamed part is evaluated when the check fails, which is when fault holds a message, so
    // the dereference is valid there.
    EXPECT_FALSE(fault.has_value()) << *fault;
    EXPECT_EQ(Describe(db), Describe(TableOf(c.entries)));
  }
}

TEST(ReadWeaponDb, DoesNotClearWhatTheFileLeavesAlone) {
  // Entry 3 is filled beforehand and not mentioned in the file; it must survive beside the newly
  // read entry 1.
  WeaponDb db = TableOf({{3, "Kept"}});
  ASSERT_FALSE(ParseWeaponDb("4576,Gun\r\n", db));
  EXPECT_EQ(Describe(db), Describe(TableOf({{1, "Gun"}, {3, "Kept"}})));
}

TEST(ReadWeaponDb, ContentBeyondTheLimitsNamesTheLine) {
  // The table's edges follow from the rounding: 4509 lies just over half a step below entry 0, and
  // 8955 just over half a step above entry 100. The 16-bit range is checked after rounding:
  // 32767.5 rounds to 32768 and is out of range, while -32768.5 rounds to -32768, is a valid
  // number, and fails for lying outside the table. Line numbers also count breaks inside a quoted
  // name and lone LFs in a CR file. A long number is quoted by its first 16 characters.
  const std::pair<std::string, std::string> cases[] = {
      {"4576,A\r\n9000,B\r\n", "WEAP.DB line 2: weapon code 9000 is outside the table"},
      {"8955,X", "WEAP.DB line 1: weapon code 8955 is outside the table"},
      {"4509,X", "WEAP.DB line 1: weapon code 4509 is outside the table"},
      {"-28192,X", "WEAP.DB line 1: weapon code -28192 is outside the table"},
      {"-28193,X", "WEAP.DB line 1: weapon code -28193 is outside the table"},
      {"4576,Gun, 12 Shots\r\n", "WEAP.DB line 1: weapon code 12 is outside the table"},
      {"-32768.5,X", "WEAP.DB line 1: weapon code -32768 is outside the table"},
      {"40000,X", "WEAP.DB line 1: number 40000 is outside -32768 to 32767"},
      {"32767.5,X", "WEAP.DB line 1: number 32767.5 is outside -32768 to 32767"},
      {"0,a 123456789012345678901\r\n", "WEAP.DB line 1: number 1234567890123456... is outside -32768 to 32767"},
      {"4576,A\r\n\r\n5192", "WEAP.DB line 3: weapon code 5192 has no name before the end of the file"},
      {"4576,A\r\n5192\n", "WEAP.DB line 2: weapon code 5192 has no name before the end of the file"},
      {"4576,A\r\n5192   ", "WEAP.DB line 2: weapon code 5192 has no name before the end of the file"},
      {"4576,A\n4620,B\n\n9000,C\n", "WEAP.DB line 4: weapon code 9000 is outside the table"},
      {"4576,\"a\r\nb\"\r\n9000,C", "WEAP.DB line 3: weapon code 9000 is outside the table"},
      {"4576,A\r\n4620,B\r\n\n9000,C\r\n", "WEAP.DB line 4: weapon code 9000 is outside the table"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(Visible(file));
    WeaponDb db{};
    EXPECT_EQ(ParseWeaponDb(file, db).value_or("no fault"), message);
  }
}

// ---------------------------------------------------------------------------
// The writer

TEST(FormatWeaponDb, WritesPresentEntriesInOrder) {
  // Entry 0 is present but must not be written. A name is quoted when it holds a comma or a line
  // end or, once trimmed, begins with a quote; its inner quotes then become apostrophes, as a
  // quote inside would end the field early. That is why 5\" Gun, whose quote is not in front, goes
  // out unchanged.
  WeaponDb db = TableOf({
      {0, "Never written"},
      {1, "Gun"},
      {2, "7.62 mm Gun X 5(Black Hawk)"},
      {4, "  HellFire  "},
      {5, "5\" Gun"},
      {6, "Gun, big"},
      {7, "\"Big\" Gun"},
      {8, "  \"x"},
      {9, "a\r\nb"},
      {100, ""},
  });
  db[3].present = -1;  // confirmed in the picker while never named: 30 zeros
  db[10].present = 1;  // any non-zero flag counts
  db[10].name = std::string(30, 'Z');
  db[11].present = -1;  // typed over a never-named entry's zeros
  db[11].name = "Ab" + std::string(28, '\0');
  db[12].present = -1;  // the reader drops the zeros and would see the quote
  db[12].name = FitField("\0 \"x\" y"s, 30);
  // No zero byte goes into the file, whatever a name holds.
  EXPECT_EQ(Visible(FormatWeaponDb(db)), Visible("4576,Gun\r\n"
                                                 "4620,7.62 mm Gun X 5(Black Hawk)\r\n"
                                                 "4664,\r\n"
                                                 "4708,HellFire\r\n"
                                                 "4752,5\" Gun\r\n"
                                                 "4796,\"Gun, big\"\r\n"
                                                 "4840,\"'Big' Gun\"\r\n"
                                                 "4884,\"'x\"\r\n"
                                                 "4928,\"a\r\nb\"\r\n"
                                                 "4972,ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ\r\n"
                                                 "5016,Ab\r\n"
                                                 "5060,\"'x' y\"\r\n"
                                                 "8932,\r\n"));
  // An empty table gives an empty file: there is no header or end mark.
  EXPECT_EQ(FormatWeaponDb(WeaponDb{}), "");
}

TEST(FormatWeaponDb, EveryKindOfNameReadsBackIntoTheSameTable) {
  // What was in memory, and what the file gives back: blanks at the ends go,
  // and a quoted name's own quotes come back as apostrophes.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"HellFire", "HellFire"},
      {"Gun, 5192 Big", "Gun, 5192 Big"},
      {"Gun, 12 Shots, 7.62", "Gun, 12 Shots, 7.62"},
      {"\"Big\" Gun", "'Big' Gun"},
      {"  \"Big, \"Gun", "'Big, 'Gun"},
      {"Two\r\nLines", "Two\r\nLines"},
      {"Carriage\rReturn", "Carriage\rReturn"},
      {"5\" Gun", "5\" Gun"},
      {"  Blanks around  ", "Blanks around"},
      {"\tTab first", "\tTab first"},
      {"  \t\"Tab\" then a quote", "\t'Tab' then a quote"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"12345678901234567890123456789,", "12345678901234567890123456789,"},
      {"", ""},
      {"\0\0 \"Big\" Gun"s, "'Big' Gun"},
      {"Gun\0\0\0 "s, "Gun"},
      {std::string(30, '\0'), ""},  // a never-named entry confirmed unchanged
  };
  std::vector<Named> before;
  std::vector<Named> after;
  int index = 1;
  for (const auto& [written, read] : names) {
    // Starts at 1 because entry 0 is never written.
    before.push_back({index, written});
    after.push_back({index, read});
    // Steps of 6 spread the 17 names over entries 1 to 97. The table ends at entry 100, so one
    // more name would land on 103, outside it; lower the step when adding names.
    index += 6;
  }
  const WeaponDb saved = TableOf(before);

  WeaponDb reloaded{};
  // All names go through one file together, so a badly quoted name would also spoil the entries
  // after it.
  const auto fault = ParseWeaponDb(FormatWeaponDb(saved), reloaded);
  ASSERT_FALSE(fault.has_value()) << *fault;
  EXPECT_EQ(Describe(reloaded), Describe(TableOf(after)));
}

// ---------------------------------------------------------------------------
// Names stored, and tables compared as the file gives them back

TEST(NameWeapon, StoresNoZeroAndLeavesABlankNameUnnamed) {
  const struct {
    std::string typed;
    std::int16_t present;
    std::string stored;
  } cases[] = {
      {"Hydra 70" + std::string(22, '\0'), -1, FitField("Hydra 70", 30)},  // typed over a never-named entry
      {std::string(30, '\0'), 0, std::string(30, ' ')},                     // a never-named entry confirmed
      {std::string(30, ' '), 0, std::string(30, ' ')},
      {"", 0, std::string(30, ' ')},
      {"  Gun", -1, FitField("  Gun", 30)},  // leading blanks kept as typed
      {"G\0u\0n"s, -1, FitField("Gun", 30)},
      {std::string(40, 'x'), -1, std::string(30, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.typed));
    WeaponDbEntry entry;
    // The entry starts out named, so a flag of 0 or a blank name afterwards is NameWeapon's doing
    // and not a leftover.
    entry.present = -1;
    entry.name = FitField("Before", 30);
    NameWeapon(entry, c.typed);
    EXPECT_EQ(entry.present, c.present);
    EXPECT_EQ(Visible(entry.name), Visible(c.stored));
  }
}

TEST(SameWeaponNames, ATableReadFromAnyFormOfTheFileIsTheTableKoreditWrites) {
  const std::string written = "4576,Gun\r\n5192,HellFire\r\n5236,Stinger\r\n";
  WeaponDb canonical{};
  ASSERT_FALSE(ParseWeaponDb(written, canonical));
  // Differences the comparison must not see: 5200 rounds to entry 15 like 5192, the line with Old
  // is overwritten by the later one for the same code, and entry 0 does not count because a save
  // leaves it out.
  const std::pair<const char*, std::string> forms[] = {
      {"another order", "5236,Stinger\r\n4576,Gun\r\n5192,HellFire\r\n"},
      {"LF line ends", "4576,Gun\n5192,HellFire\n5236,Stinger\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" + written},
      {"blanks and zero bytes", " 4576 , Gun \r\n5192,Hell\0Fire\r\n5236,Stinger\r\n"s},
      {"a code off the grid", "4576,Gun\r\n5200,HellFire\r\n5236,Stinger\r\n"},
      {"an earlier line for the same weapon", "4576,Old\r\n" + written},
      {"weapon 0, never saved", "4532,Nothing\r\n" + written},
      {"quotes", "\"Gun\"\r\n4576,\"Gun\"\r\n5192,HellFire\r\n5236,Stinger"},
  };
  for (const auto& [what, bytes] : forms) {
    SCOPED_TRACE(what);
    WeaponDb read{};
    ASSERT_FALSE(ParseWeaponDb(bytes, read));
    EXPECT_TRUE(SameWeaponNames(read, canonical));
    // The count and the yes-or-no answer must agree, here and in the next test.
    EXPECT_EQ(ChangedWeaponNames(read, canonical), 0);
  }
}

TEST(SameWeaponNames, ARenameAMarkOrABlankedNameIsAChange) {
  WeaponDb read{};
  ASSERT_FALSE(ParseWeaponDb("4576,Gun\r\n5192,HellFire\r\n", read));
  const struct {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and work on the table
    // passed in.
    void (*edit)(WeaponDb&);
    int changed;
  } cases[] = {
      {"renamed", [](WeaponDb& db) { NameWeapon(db[15], "Hellfire"); }, 1},
      {"blanked", [](WeaponDb& db) { NameWeapon(db[1], ""); }, 1},
      {"a never-named entry named", [](WeaponDb& db) { NameWeapon(db[3], "{GUN - Not Sure}"); }, 1},
      {"two renamed", [](WeaponDb& db) {
         NameWeapon(db[1], "Cannon");
         NameWeapon(db[32], "Rocket");
       }, 2},
      // What the file would hold stays the same: no change.
      {"the same name typed with blanks around it", [](WeaponDb& db) { NameWeapon(db[15], "   HellFire"); }, 0},
      {"renamed and back", [](WeaponDb& db) {
         NameWeapon(db[15], "Other");
         NameWeapon(db[15], "HellFire");
       }, 0},
      {"a never-named entry confirmed blank", [](WeaponDb& db) { NameWeapon(db[3], db[3].name); }, 0},
      {"entry 0, never saved", [](WeaponDb& db) { NameWeapon(db[0], "Nothing"); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits its own copy, so read remains the unedited side of the comparison.
    WeaponDb edited = read;
    c.edit(edited);
    EXPECT_EQ(ChangedWeaponNames(read, edited), c.changed);
    EXPECT_EQ(SameWeaponNames(read, edited), c.changed == 0);
  }
}

// ---------------------------------------------------------------------------
// Load and save on disk

class DbFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(dir_, static_cast<fs::perms>(0755));  // an unprivileged child must reach it
  }

  // Short names for the shared helpers. Names returns a sorted set of file names, with which the
  // tests show that no temporary file stays in a folder.
  static void WriteFile(const std::string& path, const std::string& bytes) { WriteFileBytes(path, bytes); }
  static std::string ReadFile(const std::string& path) { return ReadFileBytes(path); }
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    FileStatus st{};
    EXPECT_EQ(native::Stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
    // file type that st_mode also carries.
    return static_cast<mode_t>(st.st_mode & 07777);
  }
  // The file path leads to, as start-up finds it when it reads the database.
  static FileIdentity Read(const std::string& path) {
    // The table is thrown away, as the identity is what counts here. The file must exist and
    // parse, or the load throws.
    WeaponDb scratch{};
    return LoadWeaponDb(scratch, AT_FDCWD, path);
  }
  static void Save(const WeaponDb& db, const std::string& path) {
    // Reads the identity right before saving, so the save is told of the very file that is there
    // now.
    FileIdentity file = Read(path);
    SaveWeaponDb(db, AT_FDCWD, path, file);
  }
  // The save as a user without privileges: root passes every permission
  // check, so as root it runs in a child that gives them up. Returns 0 when
  // the save worked, 1 for a refusal to write the file, 2 for the folder's
  // refusal, 3 for another failure.
  static int SaveUnprivileged(const WeaponDb& db, const std::string& path) {
    // Taken before any fork, with the privileges of the test itself; the child gets its own copy
    // of the variable.
    FileIdentity file = Read(path);
    const auto save = [&] {
      try {
        SaveWeaponDb(db, AT_FDCWD, path, file);
        return 0;
      } catch (const FileError& e) {
        // Two refusals are kept apart: the file's own write permission gives 1, a plain EACCES
        // gives 2.
        return e.error == kErrorNoWritePermission ? 1 : e.error == EACCES ? 2 : 3;
      }
    };
    // An ordinary user is already bound by the permissions, so no child is needed.
    if (!FileOwner::OfProcess().IsSuperuser()) return save();
#ifdef _WIN32
    return 99;
#else
    const pid_t child = ::fork();
    if (child == 0) {
      // The group goes first: once the user ID is given up, the process may no longer change its
      // group. 99 tells the caller to skip the test. Leaving through _exit keeps the child from
      // running the parent's exit handlers and from flushing a second copy of its buffered output.
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
      ::_exit(save());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 98 stands for a child that did not exit normally, such as one ended by a signal, and differs
    // from the other results.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
#endif
  }
  static void GiveToNobody(const std::string& path) {
#ifndef _WIN32
    // Root alone may give files away. For other users nothing needs doing, as they own what the
    // test has created and the save runs as themselves.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
#else
    static_cast<void>(path);
#endif
  }

  // User and group ID that the child takes on and that GiveToNobody assigns, so that the child
  // owns the files it works on.
  static constexpr unsigned kNobody = 65534;
  // Must stay above dir_: members are initialised in the order of declaration, and dir_ is taken
  // from this folder's path.
  TemporaryFolder folder_;
  const std::string dir_ = folder_.path().string();
  // The comma in the third name makes the disk tests cover a quoted field as well.
  const WeaponDb db_ = TableOf({{1, "Gun"}, {15, "HellFire"}, {32, "Rockets, big"}});
};

TEST_F(DbFileOnDisk, LoadReadsTheFileAndNamesItsFaults) {
  const std::string path = dir_ + "/WEAP.DB";
  WeaponDb db{};
  try {
    LoadWeaponDb(db, AT_FDCWD, path);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const FileError& e) {
    EXPECT_EQ(e.error, ENOENT);
    // The error carries the bare file name, although the full path was passed in.
    EXPECT_EQ(e.file, "WEAP.DB");
  }

  WriteFile(path, "4576,Gun\r\n5192,HellFire\r\n");
  const FileIdentity file = LoadWeaponDb(db, AT_FDCWD, path);
  // The same table went through the failed load above; finding just these two entries shows that
  // the failure put nothing in it.
  EXPECT_EQ(Describe(db), Describe(TableOf({{1, "Gun"}, {15, "HellFire"}})));
  FileStatus st{};
  ASSERT_EQ(native::Stat(path.c_str(), &st), 0);
  // The identity is the device and inode pair, so it names the file itself and not its path.
  EXPECT_EQ(file, (FileIdentity{st.st_dev, st.st_ino}));

  WriteFile(path, "4576,Gun\r\n9000,Big\r\n");
  WeaponDb other{};
  try {
    LoadWeaponDb(other, AT_FDCWD, path);
    ADD_FAILURE() << "a fault went unreported";
  } catch (const DbFormatError& e) {
    EXPECT_STREQ(e.what(), "WEAP.DB line 2: weapon code 9000 is outside the table");
  }
}

TEST_F(DbFileOnDisk, AFileLargerThanAMegabyteIsRefused) {
  const std::string path = dir_ + "/WEAP.DB";
  const std::string line = "4576,Gun\r\n";
  // Ten bytes of content plus blanks, 1048576 in all. The blanks hold no code, so the table gets
  // one entry however long the file is.
  std::string bytes = line + std::string(kWeaponDbMostBytes - line.size(), ' ');
  WriteFile(path, bytes);
  WeaponDb db{};
  EXPECT_NO_THROW(LoadWeaponDb(db, AT_FDCWD, path)) << "a file of exactly the limit";
  EXPECT_EQ(Describe(db), Describe(TableOf({{1, "Gun"}})));
  // One byte more is over the limit and must be refused before it is parsed: the error is a
  // FileError, not a DbFormatError.
  WriteFile(path, bytes + " ");
  try {
    LoadWeaponDb(db, AT_FDCWD, path);
    ADD_FAILURE() << "a file over the limit was read";
  } catch (const FileError& e) {
    EXPECT_EQ(FailureMessage(e), "WEAP.DB is larger than 1 MB (1048576 bytes), more than a weapons database holds");
  }
}

TEST_F(DbFileOnDisk, SaveReplacesTheFileAndKeepsItsPermissions) {
  const std::string path = dir_ + "/WEAP.DB";
  // At 51 bytes this is longer than the 46 that db_ formats to, so a tail of the old text would
  // show if it survived.
  WriteFile(path, "4576,Old name that is longer than the new content\r\n");
  // An unusual mode, unlikely to come from a file's creation by default, so finding it afterwards
  // means the save carried it over.
  fs::permissions(path, static_cast<fs::perms>(0604));
  const mode_t mode = ModeOf(path);  // on Windows, what the read-only attribute gives

  FileIdentity file = Read(path);
  SaveWeaponDb(db_, AT_FDCWD, path, file);
  EXPECT_EQ(ReadFile(path), FormatWeaponDb(db_));
  EXPECT_EQ(ModeOf(path), mode);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"WEAP.DB"});
  // SaveWeaponDb takes the identity by reference and updates it. The second save below depends on
  // this, as it uses the same variable without another load.
  EXPECT_EQ(file, Read(path)) << "the file saved is the one the next save must find";

  WeaponDb reloaded{};
  LoadWeaponDb(reloaded, AT_FDCWD, path);
  EXPECT_EQ(Describe(reloaded), Describe(db_));
  SaveWeaponDb(TableOf({{2, "Second save"}}), AT_FDCWD, path, file);
  EXPECT_EQ(ReadFile(path), FormatWeaponDb(TableOf({{2, "Second save"}})));
}

TEST_F(DbFileOnDisk, SymbolicLinkIsKeptAndItsFileReplaced) {
  SKIP_ON_WINDOWS("symbolic links need a privilege");
  ASSERT_TRUE(fs::create_directory(dir_ + "/game"));
  ASSERT_TRUE(fs::create_directory(dir_ + "/data"));
  WriteFile(dir_ + "/data/weapons.db", "4576,Old\r\n");
  fs::permissions(dir_ + "/data/weapons.db", static_cast<fs::perms>(0640));
  const std::string link = dir_ + "/game/WEAP.DB";
  // The target is relative to the folder of the link, not to the working directory, so the save
  // has to resolve it from there.
  fs::create_symlink("../data/weapons.db", link);

  Save(db_, link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../data/weapons.db");
  // The new content must arrive in the data folder, with the mode of the file there, while the
  // link itself stays a link with the same target.
  EXPECT_EQ(ReadFile(dir_ + "/data/weapons.db"), FormatWeaponDb(db_));
  EXPECT_EQ(ModeOf(dir_ + "/data/weapons.db"), 0640u);
  // Both folders are listed, since a temporary file could be left beside the link as well as
  // beside its target.
  EXPECT_EQ(Names(dir_ + "/game"), std::set<std::string>{"WEAP.DB"});
  EXPECT_EQ(Names(dir_ + "/data"), std::set<std::string>{"weapons.db"});
}

TEST_F(DbFileOnDisk, FifoOrMissingFolderIsAFailureThatLeavesNothingBehind) {
  // A default identity, as there is no earlier load it could come from.
  FileIdentity none;
  try {
    SaveWeaponDb(db_, AT_FDCWD, dir_ + "/missing/WEAP.DB", none);
    ADD_FAILURE() << "saved into a folder that does not exist";
  } catch (const FileError& e) {
    EXPECT_EQ(e.error, ENOENT);
    EXPECT_EQ(e.file, "WEAP.DB");
  }
  EXPECT_EQ(Names(dir_), std::set<std::string>{});

  // Placed here and not at the top, so that the part about the missing folder runs on Windows too.
  SKIP_ON_WINDOWS("no FIFOs");
  const std::string fifo = dir_ + "/WEAP.DB";
  ASSERT_EQ(MakeFifo(fifo.c_str(), 0644), 0);
  try {
    // A FIFO has to be recognised and refused: replacing it would destroy it, and a blocking open
    // for writing would wait for a reader that never comes.
    SaveWeaponDb(db_, AT_FDCWD, fifo, none);
    ADD_FAILURE() << "a FIFO was replaced";
  } catch (const FileError& e) {
    EXPECT_EQ(e.error, kErrorNotRegular);
    EXPECT_EQ(e.file, "WEAP.DB");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"WEAP.DB"});
}

TEST_F(DbFileOnDisk, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  SKIP_ON_WINDOWS("no file-size limit (the fault table fails the writes instead)");
#ifndef _WIN32
  const std::string path = dir_ + "/WEAP.DB";
  const std::string old = "4576,Old\r\n";
  WriteFile(path, old);
  FileIdentity file = Read(path);

  // A file-size limit makes the write fail half-way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Eight bytes are fewer than db_ needs, so the write cannot finish. The soft limit alone is
  // lowered; the hard one stays, so the old value can be set again without privileges.
  rlimit tight = saved;
  tight.rlim_cur = 8;
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with EFBIG, so this must come before the limit is set.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The message is kept and checked after the limit is lifted again, because the limit also binds
  // the test program's own output when that goes to a file.
  std::string message;
  try {
    SaveWeaponDb(db_, AT_FDCWD, path, file);
  } catch (const FileError& e) {
    message = FailureMessage(e);
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(message, "Disk full: WEAP.DB (File too large)");
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"WEAP.DB"});
#endif
}

TEST_F(DbFileOnDisk, ReadOnlyFolderFallsBackToWritingInPlace) {
  SKIP_ON_WINDOWS("a folder's permissions do not stop new files in it");
  const std::string path = dir_ + "/WEAP.DB";
  // Longer than the new content on purpose: writing in place has to cut the file, or the end of
  // this line would remain.
  WriteFile(path, "4576,Old name that is longer than the new content, by far\r\n");
  GiveToNobody(path);
  // File and folder both go to the child's user. It may then write the file, while mode 0555 stops
  // even the owner from adding or renaming files in the folder.
  GiveToNobody(dir_);
  FileStatus before{};
  ASSERT_EQ(native::Stat(path.c_str(), &before), 0);
  fs::permissions(dir_, static_cast<fs::perms>(0555));

  const int result = SaveUnprivileged(db_, path);
  if (result == 99) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(path), FormatWeaponDb(db_));
  FileStatus after{};
  ASSERT_EQ(native::Stat(path.c_str(), &after), 0);
  // The same inode shows that the file was rewritten and not replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"WEAP.DB"});
}

TEST_F(DbFileOnDisk, AFileTheUserMayNotWriteIsNotReplaced) {
  const std::string path = dir_ + "/WEAP.DB";
  const std::string old = "4576,Old\r\n";
  // In a folder that takes new files, and in one that refuses them.
  for (const unsigned folderMode : {0755, 0555}) {
    WriteFile(path, old);
    GiveToNobody(path);
    GiveToNobody(dir_);
    fs::permissions(path, static_cast<fs::perms>(0444));
    fs::permissions(dir_, static_cast<fs::perms>(folderMode));
    // Read back instead of assumed, because not every platform stores the mode as it was set.
    const mode_t mode = ModeOf(path);

    const int result = SaveUnprivileged(db_, path);
    if (result == 99) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(result, 1) << std::oct << folderMode;
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(Names(dir_), std::set<std::string>{"WEAP.DB"});
    // Both permissions are opened again, so that the next round can rewrite the file and the
    // temporary folder can be removed.
    fs::permissions(dir_, static_cast<fs::perms>(0755));
    fs::permissions(path, static_cast<fs::perms>(0644));
  }
}

}  // namespace
}  // namespace koredit
