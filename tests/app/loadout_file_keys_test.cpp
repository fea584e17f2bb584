// W and L on a game folder of the test's own: what they refuse to write
// over, what they will not load, and what they say.
#include "app/loadout_file_keys.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "game/loadout_files.h"
#include "loadout/slot_edits.h"
#include "tests/app/save_faults.h"
#include "tests/posix_only.h"
#include "tests/scripted_terminal.h"
#include "tests/state_folder.h"
#include "tests/temporary_folder.h"
#include "tui/keys.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

// Each test gets a new game folder, entered as the working directory, so bare names such as
// kor.exe resolve inside it. Start-up really runs there, and the tables hold what it read from
// those files.
class LoadoutFileKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteGameFolder(folder_.path(), TestImage());
    StartUp(console_, tables_);
  }
  // Start-up leaves the game file open, so it is closed here, before folder_ is destroyed.
  void TearDown() override { CloseGameImage(tables_.image); }

  // The name typed over the one offered, then Enter.
  void Answer(const char* name) {
    // Ctrl+Y clears the offered name first; without it the typed text would be added to the end of
    // that name.
    terminal_.Keys({key::kCtrlY});
    terminal_.Type(name);
    terminal_.Keys({key::kEnter});
  }
  LoadoutFileResult Write(const char* name) {
    // The keys are queued before the call, since the prompt reads them at once and a script that
    // runs out throws.
    Answer(name);
    return WriteLoadoutFileAsked(console_, tables_, 21);
  }
  LoadoutFileResult Load(const char* name) {
    Answer(name);
    return LoadLoadoutFileAsked(console_, tables_, 21);
  }

  // The order of these members matters: the folder is entered before anything else is built, and
  // console_ is constructed from terminal_.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  ProgramTables tables_;
};

TEST_F(LoadoutFileKeys, NeverWritesOverTheGameFoldersOwnFiles) {
  WriteFileBytes("kor.exe.orig", TestImage());
  WriteFileBytes("README.DOC", "help\r\n");
  const std::string image = ReadFileBytes("kor.exe");
  // The name typed, then the file it must be recognised as. A leading ./ does not hide the file,
  // and the refusal repeats the name as it was typed.
  std::vector<std::pair<const char*, const char*>> cases = {
      {"kor.exe", "kor.exe"}, {"./kor.exe.orig", "kor.exe.orig"}, {"README.DOC", "README.DOC"}};
#ifndef _WIN32  // symbolic links need a privilege on Windows
  // The link's own name is harmless, but writing through it would reach the database, so the
  // refusal names WEAP.DB.
  fs::create_symlink("WEAP.DB", "weapons.txt");
  cases.push_back({"weapons.txt", "WEAP.DB"});
#endif
  for (const auto& [name, own] : cases) {
    const LoadoutFileResult r = Write(name);
    EXPECT_EQ(r.note, std::vector<std::string>{"Nothing written: " + std::string(name) + " is the game folder's " + own});
  }
  EXPECT_EQ(ReadFileBytes("kor.exe"), image);
  EXPECT_EQ(ReadFileBytes("README.DOC"), "help\r\n");
  // Nor a name they or their backups may have, in another case, there or not.
  // Where a name is found in any case (on Windows), it is one of the files
  // there, and said to be.
  for (const char* name : {"Kor.Exe", "weap.db.orig", "./readme.doc"}) {
    std::string own;
    for (const char* file : {"kor.exe", "README.DOC"}) {
      // exists comes first because equivalent throws when a file is missing. Where case is
      // ignored, Kor.Exe is found to be kor.exe; elsewhere own stays empty and the more general
      // refusal is expected.
      if (fs::exists(name) && fs::equivalent(name, file)) own = file;
    }
    const std::string why = own.empty() ? " is a name of the game folder's own files or their backups" : " is the game folder's " + own;
    EXPECT_EQ(Write(name).note, std::vector<std::string>{"Nothing written: " + std::string(name) + why});
    if (own.empty()) {
      // A refused name must not leave even an empty file behind.
      EXPECT_FALSE(fs::exists(name)) << name;
    }
  }
  EXPECT_EQ(ReadFileBytes("kor.exe"), image);
  EXPECT_EQ(ReadFileBytes("README.DOC"), "help\r\n");

  EXPECT_EQ(Write("").note, std::vector<std::string>{"Nothing written: no file name"});
  EXPECT_EQ(Write("none/a.txt").note, std::vector<std::string>{"Nothing written: File not found: none/a.txt"});
}

// A file that is there and is no loadout file is replaced only on Y; any
// other key keeps it. A loadout file is replaced unasked.
TEST_F(LoadoutFileKeys, WriteAsksBeforeReplacingAFileThatIsNotALoadoutFile) {
  const char* const question = "notes.txt exists and is not a loadout file: Y=replace, anything else keeps it";
  for (const auto key : std::vector<std::uint8_t>{static_cast<std::uint8_t>('n'), key::kEnter, key::kEsc}) {
    WriteFileBytes("notes.txt", "notes\n");
    Answer("notes.txt");
    terminal_.Keys({key});
    EXPECT_EQ(WriteLoadoutFileAsked(console_, tables_, 21).note, std::vector<std::string>{"Nothing written: notes.txt kept"});
    EXPECT_EQ(RowText(terminal_.lastShown, 21).substr(0, std::string(question).size()), question);
    EXPECT_EQ(ReadFileBytes("notes.txt"), "notes\n");
  }
  Answer("notes.txt");
  terminal_.Keys({'y'});
  EXPECT_EQ(WriteLoadoutFileAsked(console_, tables_, 21).note,
            std::vector<std::string>{"The loadout is in notes.txt (Q S still writes kor.exe)"});
  EXPECT_EQ(ReadFileBytes("notes.txt").rfind("# koredit loadout 1\n", 0), 0u);
  // Now a loadout file: replaced without a question.
  EXPECT_EQ(Write("notes.txt").note, std::vector<std::string>{"The loadout is in notes.txt (Q S still writes kor.exe)"});
}

TEST_F(LoadoutFileKeys, OfferTheNameBesideTheGameFileAndGiveUpOnEsc) {
  terminal_.Keys({key::kEnter});
  EXPECT_EQ(WriteLoadoutFileAsked(console_, tables_, 23).note,
            std::vector<std::string>{"The loadout is in kor.exe.loadout.txt (Q S still writes kor.exe)"});
  // The prompt takes 22 columns and the name 19; the 42nd must be blank, so nothing follows the
  // name.
  EXPECT_EQ(RowText(terminal_.lastShown, 23).substr(0, 42), "Write the loadout to: kor.exe.loadout.txt ");
  EXPECT_TRUE(fs::exists("kor.exe.loadout.txt"));

  terminal_.Type("x");
  terminal_.Keys({key::kEsc});
  const LoadoutFileResult gaveUp = LoadLoadoutFileAsked(console_, tables_, 23);
  // Giving up is silent: no note and no changes, unlike a refusal, which always brings a note
  // here.
  EXPECT_TRUE(gaveUp.note.empty());
  EXPECT_TRUE(gaveUp.changes.empty());
}

TEST_F(LoadoutFileKeys, LoadsOnlyAWholeFileThatReads) {
  // The first line is a valid heading, so that is not what gets this file of just over 2 MiB
  // refused.
  WriteFileBytes("big.txt", "# koredit loadout 1\n" + std::string(2 << 20, '#'));
  EXPECT_EQ(Load("big.txt").note.size(), 1u);
  EXPECT_EQ(Load("big.txt").note.front().rfind("Nothing loaded: ", 0), 0u);
  EXPECT_EQ(Load("none.txt").note, std::vector<std::string>{"Nothing loaded: File not found: none.txt"});

  std::string bad = "# koredit loadout 1\n[Apache]\n";
  for (int i = 0; i < 25; ++i) bad += "x\n";
  WriteFileBytes("bad.txt", bad);
  const LoadoutFileResult many = Load("bad.txt");
  EXPECT_TRUE(many.changes.empty());
  ASSERT_EQ(many.note.size(), 22u);
  EXPECT_EQ(many.note.front(), "Nothing loaded: bad.txt has more than 20 errors:");
  EXPECT_EQ(many.note[1], "bad.txt:3:1: expected a slot number or a helicopter heading such as [Apache], not x");

  // Sets slot 1 to the rounds it already has, so the file reads well yet changes nothing.
  WriteFileBytes("same.txt", "# koredit loadout 1\n[Apache]\n1 rounds " + std::to_string(tables_.slots[1].rounds) + "\n");
  EXPECT_EQ(Load("same.txt").note, std::vector<std::string>{"same.txt changes no slot"});
  WriteFileBytes("two.txt", "# koredit loadout 1\n[Osprey]\n9 shots 7\n[KOR]\n2 code 7\n");
  const LoadoutFileResult two = Load("two.txt");
  ASSERT_EQ(two.changes.size(), 2u);
  // Changes come in slot order, not file order: KOR 2 is slot 24 and comes first, although the
  // file lists Osprey 9 before it.
  EXPECT_EQ(two.changes.front().slot, 24);
  EXPECT_EQ(two.note, std::vector<std::string>{"Loaded two.txt: 2 slots changed from KOR 2 on; Q S writes them"});

  SKIP_ON_WINDOWS("no FIFOs");
  ASSERT_EQ(MakeFifo("fifo.txt"), 0);
  // Opening a FIFO to read normally waits for a writer, and none comes here, so the load has to
  // refuse it without waiting.
  EXPECT_EQ(Load("fifo.txt").note.front().rfind("Nothing loaded: ", 0), 0u) << "a FIFO read, or hung";
}

// L only reads: a file over the bound is refused without a byte of it
// read, one at the bound loads, and a read or an open that fails is said.
TEST_F(LoadoutFileKeys, LoadSaysWhyAFileWasNotRead) {
  std::string atBound = "# koredit loadout 1\n[Osprey]\n9 shots 7\n";
  atBound += "#" + std::string(kLoadoutFileMostBytes - atBound.size() - 2, '-') + "\n";
  WriteFileBytes("at-bound.txt", atBound);
  WriteFileBytes("over-bound.txt", atBound + "\n");
  WriteFileBytes("two.txt", "# koredit loadout 1\n[Osprey]\n9 shots 7\n");
  struct Case {
    const char* name;
    const char* file;
    FileCallKind failing;  // every such call of the file fails with error
    int error;
    std::string note;  // empty: loaded
  };
  const Case cases[] = {
      {"at the bound", "at-bound.txt", FileCallKind::kRead, 0, ""},
      {"over the bound", "over-bound.txt", FileCallKind::kRead, 0, "Nothing loaded: over-bound.txt"},
      {"a read failing", "two.txt", FileCallKind::kRead, EIO, "Nothing loaded: Input/output error: two.txt"},
      {"an open refused", "two.txt", FileCallKind::kOpen, EACCES,
       "Nothing loaded: Path/File access error: two.txt (Permission denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t read = 0;
    FileCallHook hook{[&](const FileCall& call) {
                        return FileCallFault{call.kind == c.failing && call.file == c.file ? c.error : 0};
                      },
                      [&](const FileCall& call) {
                        if (call.kind == FileCallKind::kRead && call.result > 0) read += static_cast<std::size_t>(call.result);
                      }};
    LoadoutFileResult r;
    {
      Answer(c.file);
      const ScopedFileCallHook hooked(hook);
      r = LoadLoadoutFileAsked(console_, tables_, 21);
    }
    if (c.note.empty()) {
      EXPECT_EQ(r.note, std::vector<std::string>{"Loaded " + std::string(c.file) + ": 1 slot changed from Osprey 9 on; Q S writes them"});
      EXPECT_EQ(r.changes.size(), 1u);
      EXPECT_EQ(read, atBound.size());
    } else {
      EXPECT_EQ(r.note, std::vector<std::string>{c.note});
      EXPECT_TRUE(r.changes.empty());
    }
    if (c.error == 0 && !c.note.empty()) {
      EXPECT_EQ(read, 0u) << "a file over the bound was read";
    }
  }
}

// W writes a file, never a terminal, a pipe or a device (--export does).
// A name starting with ~/ is in the home folder, as a shell reads it: W
// writes there and L reads from there; the message names the file as typed.
TEST_F(LoadoutFileKeys, ANameStartingWithTildeSlashIsInTheHomeFolder) {
  const TemporaryFolder home;
#ifdef _WIN32
  const ScopedVariable homeFolder("USERPROFILE", home.path().string());
#else
  const ScopedVariable homeFolder("HOME", home.path().string());
#endif
  const LoadoutFileResult written = Write("~/x.txt");
  EXPECT_EQ(written.note, std::vector<std::string>{"The loadout is in ~/x.txt (Q S still writes kor.exe)"});
  EXPECT_TRUE(fs::exists(home.path() / "x.txt"));
  EXPECT_FALSE(fs::exists("~"));
  tables_.slots[1] = LoadoutSlot{};
  const LoadoutFileResult loaded = Load("~/x.txt");
  ASSERT_EQ(loaded.note.size(), 1u);
  EXPECT_EQ(loaded.note[0].substr(0, 17), "Loaded ~/x.txt: 1");
}

// W writes the renames not saved yet in a [Names] section; L puts a file's
// names into the weapons' table at once, and offers the newest file of
// kept edits first.
TEST_F(LoadoutFileKeys, RenamesTravelWithWAndL) {
  NameWeapon(tables_.db[15], "Hellfire II");
  ASSERT_EQ(Write("with-names.txt").note, std::vector<std::string>{"The loadout is in with-names.txt (Q S still writes kor.exe)"});
  const std::string text = ReadFileBytes("with-names.txt");
  EXPECT_EQ(text.substr(text.find("\n[Names]\n")), "\n[Names]\nweapon 15    \"Hellfire II\"\n");

  tables_.db = tables_.databaseOnDisk;
  EXPECT_EQ(Load("with-names.txt").note, std::vector<std::string>{"Loaded with-names.txt: 1 weapon renamed; Q S or Esc Q writes them to WEAP.DB"});
  EXPECT_EQ(NameAsSaved(tables_.db[15]), "Hellfire II");

  // The newest kept file is offered, then the one before it, then the
  // loadout file's name.
  tables_.keptEdits = {KeptEdits{"kor.exe.unsaved.txt", "kor.exe.unsaved.txt", false, {}, 1},
                       KeptEdits{"kor.exe.unsaved-1.txt", "kor.exe.unsaved-1.txt", false, {}, 2}};
  for (const char* offered : {"kor.exe.unsaved-1.txt", "kor.exe.unsaved.txt", "kor.exe.loadout.txt"}) {
    SCOPED_TRACE(offered);
    WriteFileBytes(offered, "# koredit loadout 1\n");
    terminal_.Keys({key::kEnter});
    const LoadoutFileResult r = LoadLoadoutFileAsked(console_, tables_, 21);
    ASSERT_EQ(r.note.size(), 1u);
    EXPECT_EQ(r.note[0], std::string(offered) + " changes no slot");
  }
}

TEST_F(LoadoutFileKeys, WriteTakesNoDevice) {
  SKIP_ON_WINDOWS("no /dev/null, no FIFOs");
  EXPECT_EQ(Write("/dev/null").note,
            std::vector<std::string>{"Nothing written: Path/File access error: /dev/null (not a regular file)"});
  ASSERT_EQ(MakeFifo("fifo.txt"), 0);
  EXPECT_EQ(Write("fifo.txt").note,
            std::vector<std::string>{"Nothing written: Path/File access error: fifo.txt (not a regular file)"});
  EXPECT_EQ(fs::status("fifo.txt").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace koredit
