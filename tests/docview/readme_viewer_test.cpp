#include "docview/readme_viewer.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "fileio/file_error.h"
#include "fileio/system_calls.h"
#include "tests/scripted_terminal.h"
#include "tests/temporary_folder.h"
#include "tests/tui/break_screen.h"
#include "tui/colours.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

struct RecordingTerminal : ScriptedTerminal {
  void Present(const Screen& screen) override {
    ScriptedTerminal::Present(screen);
    shown.push_back(screen);
  }
  std::vector<Screen> shown;
};

// The rows 1 to 24 of the window, column 79 (the scroll bar's) left out.
std::string TextOf(const Screen& s, int row) { return RowText(s, row).substr(0, 78); }

std::string NumberedLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

class ReadmeViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateReadmeTables(tables_);
    WkInit(tables_.kit);
    colour::Use(console_.screen, colour::kNormal);
  }
  void WriteFile(const std::string& bytes) { WriteFileBytes(path_, bytes); }
  void Show(std::initializer_list<KeyCode> keys) {
    terminal_.shown.clear();
    terminal_.Keys(keys);
    ShowReadme(console_, tables_, path_);
  }
  const Screen& Shown(std::size_t i) const { return terminal_.shown.at(i); }
  // Rows 1 to 24 of a shown screen hold these entries' texts, blank after.
  void ExpectPage(const Screen& s, const std::vector<std::string>& rows) const {
    for (int row = 1; row <= 24; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 1);
      const std::string text = i < rows.size() ? rows[i] : "";
      EXPECT_EQ(TextOf(s, row), text + std::string(78 - text.size(), ' ')) << "row " << row;
    }
  }

  TemporaryFolder folder_;
  const std::string path_ = folder_ / "README.DOC";
  ReadmeTables tables_;
  RecordingTerminal terminal_;
  Console console_{terminal_};
};

// A break in the viewer, on its first page or a later one, at either size:
// the screen cleared, "*Break*", where the work went and the key; no line
// of the file under it.
TEST_F(ReadmeViewer, ABreakLeavesAScreenOfItsOwn) {
  WriteFile(NumberedLines(60) + "Hit any key to return to systemnd line:\r\n");
  KeeperForTest keeper("Your 2 slot changes are kept in kor.exe.unsaved.txt.");
  terminal_.SetBreakKeeper(&keeper);
  for (const int rows : {25, 24}) {
    for (const bool laterPage : {false, true}) {
      SCOPED_TRACE(std::to_string(rows) + (laterPage ? " rows, a later page" : " rows"));
      terminal_.Resize(rows);
      if (laterPage) terminal_.Keys({key::kPgDn, key::kEnd});
      terminal_.Push(InputEvent{InputKind::Break});
      terminal_.Keys({'x'});
      const std::optional<ProgramExit> end = RunToTheEnd([&] { ShowReadme(console_, tables_, path_); });
      ASSERT_TRUE(end);
      EXPECT_EQ(end->message, "*Break*");
      EXPECT_TRUE(terminal_.events.empty()) << "ended before the key";
      ExpectBreakScreen(terminal_.shown.back(), {"*Break*", "Your 2 slot changes are kept in kor.exe.unsaved.txt.",
                                                 "Hit any key to return to system"});
      // The window is gone with the run; the next test's viewer opens anew.
      CreateReadmeTables(tables_);
      WkInit(tables_.kit);
      colour::Use(console_.screen, colour::kNormal);
    }
  }
  terminal_.SetBreakKeeper(nullptr);
}

TEST_F(ReadmeViewer, ThreeLineFileShowsOnRowsTwoToFourAndNoKeyMovesThePage) {
  WriteFile(NumberedLines(50));
  Show({key::kEsc});
  WriteFile("alpha\r\nbeta\r\ngamma\r\n");  // read anew, and older entries stay out of sight
  Show({key::kHome, key::kEnd, key::kPgUp, key::kPgDn, key::kUp, key::kDown, key::kEnter, key::kEsc});
  ASSERT_EQ(terminal_.shown.size(), 8u);
  for (std::size_t i = 0; i < terminal_.shown.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectPage(Shown(i), {"", "alpha", "beta", "gamma"});
    EXPECT_EQ(ReadCell(Shown(i), 2, 1), (Cell{'a', 31}));
    EXPECT_EQ(RowText(Shown(i), 25), std::string(80, ' '));
  }
  // The thumb goes between the track's first row, 3 (entry 0), and its
  // last, 22 (entry 3, the last), above the down arrow, and leaves nothing
  // behind.
  const int entryAtWait[] = {0, 0, 3, 0, 3, 3, 3, 3};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const bool atEnd = entryAtWait[i] == 3;
    EXPECT_EQ(ReadCell(Shown(i), 3, 79), atEnd ? (Cell{177, 3}) : (Cell{219, 3}));
    EXPECT_EQ(ReadCell(Shown(i), 22, 79), atEnd ? (Cell{219, 3}) : (Cell{177, 3}));
    EXPECT_EQ(ReadCell(Shown(i), 23, 79), (Cell{25, 48}));
    EXPECT_EQ(ReadCell(Shown(i), 24, 79), (Cell{' ', 31}));
  }

  // Esc gives back the cleared screen, with 15 on 1 in force.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(console_.screen, row), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(console_.screen, row, col).attr, 31);
  }
  EXPECT_EQ(CurrentAttr(console_.screen), 31);
  EXPECT_FALSE(tables_.kit.windows[1].open);
}

TEST_F(ReadmeViewer, FiftyLineFilePagesAtMultiplesOfTheHeight) {
  WriteFile(NumberedLines(50));
  Show({key::kPgDn, key::kPgDn, key::kPgDn, key::kHome, key::kEnd, key::kPgUp, key::kEsc});
  std::vector<std::string> page1{""}, page2, page3;
  for (int i = 1; i <= 23; ++i) page1.push_back("line " + std::to_string(i));
  for (int i = 24; i <= 47; ++i) page2.push_back("line " + std::to_string(i));
  for (int i = 48; i <= 50; ++i) page3.push_back("line " + std::to_string(i));

  ExpectPage(Shown(0), page1);
  ExpectPage(Shown(1), page2);
  ExpectPage(Shown(2), page3);
  ExpectPage(Shown(3), page3);  // a further PgDn keeps the page (current goes to 50)
  ExpectPage(Shown(4), page1);  // Home
  ExpectPage(Shown(5), page3);  // End
  ExpectPage(Shown(6), page2);  // PgUp from entry 50 is entry 26
}

// At 80 x 24 the window is rows 1 to 23: pages of 23 entries, the bar's
// arrows on rows 2 and 22, the thumb on the track between them; row 24
// stays blank.
TEST_F(ReadmeViewer, AtEightyByTwentyFourPagesAreTwentyThreeLinesAndTheThumbStaysOnItsTrack) {
  SetScreenRows(console_.screen, 24);
  WriteFile(NumberedLines(50));
  Show({key::kPgDn, key::kPgDn, key::kPgDn, key::kHome, key::kEnd, key::kPgUp, key::kEsc});
  const auto page = [](int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last; ++i) rows.push_back(i == 0 ? "" : "line " + std::to_string(i));
    return rows;
  };
  const struct {
    std::vector<std::string> rows;
    int thumbRow;  // 1 + 2 + current * 18 / 50
  } frames[] = {
      {page(0, 22), 3},   // current 0
      {page(23, 45), 11},  // 23
      {page(46, 50), 19},  // 46
      {page(46, 50), 21},  // 50: the track's last row, above the down arrow
      {page(0, 22), 3},   // Home
      {page(46, 50), 21},  // End
      {page(23, 45), 12},  // PgUp: 27
  };
  ASSERT_EQ(terminal_.shown.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const Screen& s = Shown(i);
    for (int row = 1; row <= 23; ++row) {
      const std::size_t k = static_cast<std::size_t>(row - 1);
      const std::string text = k < frames[i].rows.size() ? frames[i].rows[k] : "";
      EXPECT_EQ(TextOf(s, row), text + std::string(78 - text.size(), ' ')) << "row " << row;
    }
    EXPECT_EQ(ReadCell(s, 2, 79), (Cell{24, 48}));
    EXPECT_EQ(ReadCell(s, 22, 79), (Cell{25, 48}));
    for (int row = 3; row <= 21; ++row)
      EXPECT_EQ(ReadCell(s, row, 79).ch, row == frames[i].thumbRow ? 219 : 177) << "row " << row;
    EXPECT_EQ(ReadCell(s, 23, 79), (Cell{' ', 31}));
    EXPECT_EQ(RowText(s, 24), std::string(80, ' '));
  }
}

// A change of size while the viewer shows keeps the entry it stands on and
// shows that entry's page in the new window, the thumb on its track.
TEST_F(ReadmeViewer, AChangeOfSizeShowsThePageOfTheSameEntryInTheNewWindow) {
  WriteFile(NumberedLines(50));
  terminal_.Keys({key::kPgDn});  // entry 24 of 50, at a page of 24
  terminal_.Resize(24);
  terminal_.Resize(25);
  terminal_.Keys({key::kPgDn, key::kEsc});
  ShowReadme(console_, tables_, path_);
  ASSERT_EQ(terminal_.afterResize.size(), 2u);
  const Screen& short_ = terminal_.afterResize[0];
  EXPECT_EQ(short_.size, (ScreenSize{80, 24}));
  EXPECT_EQ(TextOf(short_, 1).substr(0, 8), "line 23 ");  // the page of 23 to 45
  EXPECT_EQ(TextOf(short_, 23).substr(0, 8), "line 45 ");
  EXPECT_EQ(ReadCell(short_, 11, 79).ch, 219);  // 1 + 2 + 24 * 18 / 50
  EXPECT_EQ(ReadCell(short_, 22, 79), (Cell{25, 48}));
  const Screen& tall = terminal_.afterResize[1];
  EXPECT_EQ(TextOf(tall, 1).substr(0, 8), "line 24 ");
  EXPECT_EQ(TextOf(tall, 24).substr(0, 8), "line 47 ");
  EXPECT_EQ(ReadCell(tall, 12, 79).ch, 219);  // 1 + 2 + 24 * 19 / 50
  EXPECT_EQ(TextOf(terminal_.shown.back(), 1).substr(0, 8), "line 48 ");  // PgDn goes on from entry 24
  EXPECT_FALSE(tables_.kit.windows[1].open);
}

// The page after the keys is the same whether the window changed size
// before them (the keys page in the new window) or after them and back.
TEST_F(ReadmeViewer, ChangesOfSizeBeforeOrAfterTheKeysShowThePageTheKeysReachInThatWindow) {
  WriteFile(NumberedLines(80));
  const auto lastAfter = [&](int rows, const std::vector<InputEvent>& events) {
    SetScreenRows(console_.screen, rows);
    terminal_.shown.clear();
    for (const InputEvent& e : events) terminal_.Push(e);
    terminal_.Keys({key::kEsc});
    ShowReadme(console_, tables_, path_);
    EXPECT_TRUE(terminal_.events.empty());
    return terminal_.shown.back();
  };
  const auto resize = [](int rows) { return InputEvent{InputKind::Resize, 0, rows, kScreenCols}; };
  const auto press = [](KeyCode k) { return InputEvent{InputKind::Key, k, 0, 0}; };
  const std::vector<std::vector<KeyCode>> keyRuns = {
      {key::kPgDn}, {key::kPgDn, key::kPgDn}, {key::kPgDn, key::kDown, key::kPgDn}, {key::kEnd}, {key::kEnd, key::kPgUp}};
  for (const auto& keys : keyRuns) {
    std::vector<InputEvent> moves;
    for (KeyCode k : keys) moves.push_back(press(k));
    for (const auto& [from, to] : {std::pair{25, 24}, std::pair{24, 25}}) {
      SCOPED_TRACE("from " + std::to_string(from) + ", keys " + std::to_string(keys.size()) + " starting " + std::to_string(keys[0]));
      const Screen atFrom = lastAfter(from, moves);
      const Screen atTo = lastAfter(to, moves);

      std::vector<InputEvent> before = {resize(to)};
      before.insert(before.end(), moves.begin(), moves.end());
      const Screen resizedFirst = lastAfter(from, before);
      EXPECT_EQ(resizedFirst.size.rows, to);
      for (int row = 1; row <= to; ++row) EXPECT_EQ(RowText(resizedFirst, row), RowText(atTo, row)) << row;

      std::vector<InputEvent> after = moves;
      after.push_back(resize(to));
      after.push_back(resize(from));
      const Screen resizedAfter = lastAfter(from, after);
      for (int row = 1; row <= from; ++row) EXPECT_EQ(RowText(resizedAfter, row), RowText(atFrom, row)) << row;
    }
  }
}

TEST_F(ReadmeViewer, LongLinesAreCutAtTheWindowsEdge) {
  std::string longLine;
  for (int i = 0; i < 10; ++i) longLine += "0123456789";
  std::string file = longLine + "\r\n";
  for (int i = 2; i <= 22; ++i) file += "x\r\n";
  file += longLine + "\r\n";
  WriteFile(file);
  Show({key::kEsc});
  // Row 2 has the up arrow over its 79th character; row 24 shows all 79.
  EXPECT_EQ(RowText(Shown(0), 2), longLine.substr(0, 78) + "\x18 ");
  EXPECT_EQ(RowText(Shown(0), 24), longLine.substr(0, 79) + " ");
}

TEST_F(ReadmeViewer, LongerFileThanTheTableIsShownWhole) {
  WriteFile(NumberedLines(150));
  Show({key::kEnd, key::kEsc});
  ExpectPage(Shown(1), {"line 144", "line 145", "line 146", "line 147", "line 148", "line 149", "line 150"});
  EXPECT_GE(tables_.lines.size(), 151u);
}

TEST_F(ReadmeViewer, EmptyFileShowsABlankWindowWithTheThumbOnTheFirstTrackRow) {
  WriteFile("");
  Show({key::kEnd, key::kEsc});
  for (std::size_t i = 0; i < 2; ++i) {
    ExpectPage(Shown(i), {});
    EXPECT_EQ(ReadCell(Shown(i), 3, 79), (Cell{219, 3}));
    EXPECT_EQ(ReadCell(Shown(i), 24, 79), (Cell{' ', 31}));
  }
}

TEST_F(ReadmeViewer, MissingFileThrowsWithOnlyTheScreenCleared) {
  PutCell(console_.screen, 5, 5, Cell{'Z', 0x4E});
  try {
    ShowReadme(console_, tables_, path_);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.error, ENOENT);
    EXPECT_EQ(e.file, path_);
  }
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(console_.screen, row, col), (Cell{' ', 31})) << row << "," << col;
  EXPECT_EQ(console_.screen.row, 1);
  EXPECT_EQ(console_.screen.col, 1);
  EXPECT_EQ(terminal_.presents, 0);
  EXPECT_FALSE(tables_.kit.windows[1].open);
}

// Without a README.DOC in the folder the help text given as the fallback
// is shown; "File not found" names the folder's file only when neither is
// there, and a file of the folder's that cannot be read is not passed over.
TEST_F(ReadmeViewer, AFolderWithoutTheFileShowsTheFallback) {
  const std::string fallback = folder_ / "installed-help.doc";
  struct Case {
    const char* what;
    const char* folderFile;    // nullptr: none; "/": a folder of that name
    const char* fallbackFile;  // the same
    const char* shown;         // row 2, or nullptr when the view fails ...
    int error;                 // ... with this error
    const std::string* named;  // naming this file
  };
  const Case cases[] = {
      {"both there", "the folder's", "the installed", "the folder's", 0, nullptr},
      {"the fallback only", nullptr, "the installed", "the installed", 0, nullptr},
      {"neither", nullptr, nullptr, nullptr, ENOENT, &path_},
      {"the folder's unreadable", "/", "the installed", nullptr, EISDIR, &path_},
      {"the fallback unreadable", nullptr, "/", nullptr, EISDIR, &fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [file, text] : {std::pair{path_, c.folderFile}, std::pair{fallback, c.fallbackFile}}) {
      std::filesystem::remove(file);
      if (text == nullptr) continue;
      if (std::string(text) == "/") {
        std::filesystem::create_directory(file);
      } else {
        WriteFileBytes(file, std::string(text) + "\r\n");
      }
    }
    terminal_.shown.clear();
    terminal_.Keys({key::kEsc});
    try {
      ShowReadme(console_, tables_, path_, fallback);
      ASSERT_NE(c.shown, nullptr) << "no FileError";
      ASSERT_EQ(terminal_.shown.size(), 1u);
      ExpectPage(Shown(0), {"", c.shown});
    } catch (const FileError& e) {
      terminal_.events.clear();
      ASSERT_EQ(c.shown, nullptr) << "FileError " << e.error;
      EXPECT_EQ(e.error, c.error);
      EXPECT_EQ(e.file, *c.named);
      EXPECT_TRUE(terminal_.shown.empty());
    }
  }
}

// A 100 MB file of line feeds: the first 4 MB are read and no more, and the
// last page ends in the note.
TEST_F(ReadmeViewer, AHugeFileIsReadUpToTheByteLimit) {
  WriteFile(std::string(kReadmeMostBytes + 1024 * 1024, '\n'));
  std::filesystem::resize_file(path_, 100 * 1024 * 1024);  // the rest sparse
  std::size_t asked = 0;
  FileCallHook count{{}, [&](const FileCall& c) {
                       if (c.kind == FileCallKind::kRead || c.kind == FileCallKind::kPread) asked += c.size;
                     }};
  FileCallHook* previous = SetFileCallHook(&count);
  Show({key::kEnd, key::kEsc});
  SetFileCallHook(previous);
  EXPECT_LE(asked, kReadmeMostBytes + 1);
  // Entries 0 to 32766, the note the last: on row 32766 % 24 + 1 of the last page.
  const int noteRow = static_cast<int>(kReadmeMostLines % 24 + 1);
  std::vector<std::string> lastPage(static_cast<std::size_t>(noteRow - 1), "");
  lastPage.push_back(kReadmeCutNote);
  ExpectPage(Shown(1), lastPage);
}

// The note comes only when something was left out: a file of exactly the
// byte limit is shown whole, one byte more is cut there.
TEST_F(ReadmeViewer, AFileOfExactlyTheByteLimitIsShownWholeWithoutTheNote) {
  // Lines of 1,024 bytes, CR LF included, well under the line limit.
  std::string text;
  for (std::size_t i = 0; text.size() < kReadmeMostBytes; ++i)
    text += "line " + std::to_string(i) + std::string(1024 - 2 - 5 - std::to_string(i).size(), '.') + "\r\n";
  ASSERT_EQ(text.size(), kReadmeMostBytes);
  const std::string lastLine = "line 4095" + std::string(78 - 9, '.');
  for (const bool oneMore : {false, true}) {
    SCOPED_TRACE(oneMore ? "one byte more" : "exactly the limit");
    WriteFile(oneMore ? text + "x" : text);
    Show({key::kEnd, key::kEsc});
    bool note = false;
    bool last = false;
    for (int row = 1; row <= 24; ++row) {
      note = note || TextOf(Shown(1), row).rfind(kReadmeCutNote, 0) == 0;
      last = last || TextOf(Shown(1), row) == lastLine;
    }
    EXPECT_EQ(note, oneMore);
    EXPECT_TRUE(last) << "the file's last line is not on the last page";
  }
}

struct SplitCase {
  const char* bytes;
  std::size_t size;
  std::vector<std::string> lines;
};

TEST(SplitReadmeLines, LineEndsTabsAndControlCharacters) {
  const SplitCase cases[] = {
      {"", 0, {}},
      {"a", 1, {"a"}},
      {"a\r\nb\r\n", 6, {"a", "b"}},
      {"a\nb", 3, {"a", "b"}},
      {"a\r\n\nb\n", 6, {"a", "", "b"}},
      {"\r\n", 2, {""}},
      {"a\rb\r", 4, {"a", "b"}},  // lines ended by a CR alone
      {"a\r\rb", 4, {"a", "", "b"}},
      {"a\n\rb", 4, {"a", "", "b"}},  // LF CR is two line ends
      {"a\r\r\nb", 5, {"a", "", "b"}},
      {"x\ty", 3, {"x       y"}},
      {"12345678\tz", 10, {"12345678        z"}},
      {"\t\t.", 3, {std::string(16, ' ') + "."}},
      {"\x01\x00\xFB\x1B", 4, {std::string("\x01\x00\xFB\x1B", 4)}},
      // A Ctrl+Z ends the text, as DOS editors wrote it.
      {"a\r\nb\r\n\x1A", 7, {"a", "b"}},
      {"a\r\nb\x1A\r\nc\r\n", 10, {"a", "b"}},
      {"\x1A" "a\r\n", 4, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes, c.size)));
    EXPECT_EQ(SplitReadmeLines(std::string_view(c.bytes, c.size)), c.lines);
  }
}

// A line is kept up to the window's 79 columns, tabs widened first; the
// rest could never be shown.
TEST(SplitReadmeLines, LinesAreKeptUpToTheWindowsWidth) {
  const std::string digits = "0123456789";
  std::string line;
  for (int i = 0; i < 10; ++i) line += digits;
  EXPECT_EQ(SplitReadmeLines(line + "\n"), std::vector<std::string>{line.substr(0, 79)});
  EXPECT_EQ(SplitReadmeLines(line.substr(0, 79)), std::vector<std::string>{line.substr(0, 79)});
  EXPECT_EQ(SplitReadmeLines(line.substr(0, 77) + "\tx"), std::vector<std::string>{line.substr(0, 77) + "  "});
  EXPECT_EQ(SplitReadmeLines(std::string(1000, '\t')), std::vector<std::string>{std::string(79, ' ')});
}

// A file of more lines than the list can count, or only the start of a
// file, ends in the note saying the rest is not shown.
TEST(SplitReadmeLines, ALongerFileEndsInTheNote) {
  struct Case {
    const char* what;
    std::size_t lineEnds;
    const char* last = "";  // after the line ends
    bool more = false;
    std::size_t lines;
    bool note = false;
    const char* before = "";  // the line before the last
  };
  const std::size_t most = kReadmeMostLines;
  const Case cases[] = {
      {.what = "as many lines as the list counts", .lineEnds = most, .lines = most},
      {.what = "the last of them without a line end", .lineEnds = most - 1, .last = "x", .lines = most},
      {.what = "one line more", .lineEnds = most, .last = "x", .lines = most, .note = true},
      {.what = "many more", .lineEnds = 10 * most, .lines = most, .note = true},
      {.what = "a short start of a file", .lineEnds = 3, .more = true, .lines = 4, .note = true},
      {.what = "a start ending in part of a line", .lineEnds = 3, .last = "ab", .more = true, .lines = 5, .note = true,
          .before = "ab"},
      {.what = "a start of as many lines as the list counts", .lineEnds = most, .more = true, .lines = most,
          .note = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = SplitReadmeLines(std::string(c.lineEnds, '\n') + c.last, c.more);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.back() == kReadmeCutNote, c.note) << lines.back();
    EXPECT_EQ(lines[lines.size() - 2], c.before);
  }
  // The note names the file as it was found.
  EXPECT_EQ(SplitReadmeLines("a\n", true, "readme.doc").back(), "(readme.doc is longer; the rest is not shown)");
  EXPECT_EQ(SplitReadmeLines("a\n", true, "\x1B[2J.doc").back(), "(\\e[2J.doc is longer; the rest is not shown)");
  // A Ctrl+Z within the start read ends the text there: nothing is left out.
  EXPECT_EQ(SplitReadmeLines("a\n\x1A" "b", true), std::vector<std::string>{"a"});
}

TEST(ShippedHelpText, IsPlainTextOfShortCrLfLinesLongerThanOnePage) {
  std::ifstream in(std::string(KOREDIT_SOURCE_DIR) + "/docs/README.DOC", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      ASSERT_EQ(bytes[i - 1], '\r') << "LF without CR at byte " << i;
    }
    if (c == '\r') {
      ASSERT_EQ(bytes[i + 1], '\n') << "CR without LF at byte " << i;
    }
    ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << "byte " << i;
  }
  const std::vector<std::string> lines = SplitReadmeLines(bytes);
  EXPECT_GT(lines.size(), 23u);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 78u) << "line " << i + 1;
  for (const char* word : {"Ctrl+J", "Alt+G", "Ctrl+PgDn", "Ctrl+Q", "R or r", "S or s", "F10", "PgDn",
                           "80 columns by 24 rows", "Redo from start"})
    EXPECT_NE(bytes.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace koredit
