/*
 * Feeds lists of arguments to ParseOptions and checks which outcome comes back: an options value
 * with its verb, folder, file, settings and switches, or no options and an error sentence. Most
 * tests are tables with one command line per row, so a further rule of the command line is usually
 * covered by one more row. The last test leaves the parser alone and measures the help text, with
 * expectations that depend on the system it is built for.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koredit {
namespace {

// Help and version win over another verb wherever they stand: "--restore --help" gives kHelp,
// "--version --restore dir" gives kVersion and still takes the folder. After "--" nothing is read
// as an option, so "-h" there is a folder.
TEST(Options, TheVerbTheFolderAndTheSwitches) {
  struct Case {
    std::vector<std::string> arguments;
    Verb verb;
    // A row names only what it expects to be set; these defaults make it also check that the rest
    // stays empty or off.
    const char* folder = "";
    bool noBackup = false;
    bool force = false;
  };
  const Case cases[] = {
      {.arguments = {}, .verb = Verb::kEdit},
      {.arguments = {"games/kor"}, .verb = Verb::kEdit, .folder = "games/kor"},
      {.arguments = {"--no-backup", "games/kor"}, .verb = Verb::kEdit, .folder = "games/kor", .noBackup = true},
      {.arguments = {"games/kor", "--no-backup"}, .verb = Verb::kEdit, .folder = "games/kor", .noBackup = true},
      {.arguments = {"--restore"}, .verb = Verb::kRestore},
      {.arguments = {"--restore", "--", "-odd folder"}, .verb = Verb::kRestore, .folder = "-odd folder"},
      {.arguments = {"--restore", "--help"}, .verb = Verb::kHelp},
      {.arguments = {"--version", "--restore", "dir"}, .verb = Verb::kVersion, .folder = "dir"},
      {.arguments = {"-h"}, .verb = Verb::kHelp},
      {.arguments = {"-V"}, .verb = Verb::kVersion},
      {.arguments = {"--list", "-h", "dir"}, .verb = Verb::kHelp, .folder = "dir"},
      {.arguments = {"-V", "--no-backup"}, .verb = Verb::kVersion, .noBackup = true},
      {.arguments = {"--", "-h"}, .verb = Verb::kEdit, .folder = "-h"},  // a folder named -h
      // Windows' own way of asking for the help, on both systems.
      {.arguments = {"/?"}, .verb = Verb::kHelp},
      {.arguments = {"-?"}, .verb = Verb::kHelp},
      {.arguments = {"--list", "/?", "dir"}, .verb = Verb::kHelp, .folder = "dir"},
      {.arguments = {"--", "/?"}, .verb = Verb::kEdit, .folder = "/?"},  // a folder named ? in the root
      {.arguments = {"--import", "a.txt", "--force", "dir"}, .verb = Verb::kImport, .folder = "dir", .force = true},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->verb, c.verb);
    EXPECT_EQ(parsed.options->folder, c.folder);
    EXPECT_EQ(parsed.options->noBackup, c.noBackup);
    EXPECT_EQ(parsed.options->force, c.force);
  }
}

// The joined form takes the text after "=" as it is, dashes included, and "./" stays part of the
// name. A lone "-" passes as a file even as a separate argument.
TEST(Options, AFileThatLooksLikeAnOptionIsGivenJoinedOrAsAPath) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--export=--list"}, "--list"},
      {{"--export", "./--list"}, "./--list"},
      {{"--import", "-"}, "-"},
  };
  for (const auto& [arguments, file] : cases) {
    const ParsedOptions parsed = ParseOptions(arguments);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->file, file);
  }
}

TEST(Options, SetTakesEverySettingInItsOrder) {
  const ParsedOptions parsed =
      ParseOptions({"--set", "Apache 3 rounds 16", "--dry-run", "--set=black hawk 2 empty", "--force", "dir"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  EXPECT_EQ(parsed.options->verb, Verb::kSet);
  // Vector equality holds both count and order, so keeping only the last --set, or losing one
  // across the --dry-run between them, fails here.
  EXPECT_EQ(parsed.options->settings, (std::vector<std::string>{"Apache 3 rounds 16", "black hawk 2 empty"}));
  EXPECT_TRUE(parsed.options->dryRun);
  EXPECT_TRUE(parsed.options->force);
  EXPECT_EQ(parsed.options->folder, "dir");

  // The "-" is used up as the file of --export, and --names after it is still read as a switch.
  const ParsedOptions names = ParseOptions({"--export", "-", "--names"});
  ASSERT_TRUE(names.options.has_value()) << names.error;
  EXPECT_TRUE(names.options->names);
}

TEST(Options, AWrongCommandLineSaysWhyInOneLine) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"-v"}, "unknown option '-v'"},  // the version is -V
      {{"-H"}, "unknown option '-H'"},
      {{"-hV"}, "unknown option '-hV'"},
      {{"-h=1"}, "option '-h' takes no value"},
      {{"--restor"}, "unknown option '--restor'"},
      {{"a", "b"}, "too many arguments"},
      {{""}, "empty folder name"},
      {{"--restore", "--no-backup"}, "--no-backup goes with the editor, --import and --set only"},
      {{"--force"}, "--force goes with --import, --set, --export and --restore only"},
      {{"--list", "--dry-run"}, "--dry-run goes with --import and --set only"},
      {{"--import", "a.txt", "--names"}, "--names goes with --export only"},
      {{"--set"}, "--set needs a SLOT-LINE"},
      {{"--set="}, "--set needs a SLOT-LINE, not an empty one"},
      {{"--import", "a.txt", "--set", "KOR 1 empty"}, "--import and --set cannot be used together"},
      {{"--set", "KOR 1 empty", "--list"}, "--set and --list cannot be used together"},
      {{"--import", "a.txt", "--force=yes"}, "option '--force' takes no value"},
      // A value forgotten: the next option is not taken for the file.
      {{"--export", "--list"},
       "--export needs a FILE, not the option '--list' (for a file of that name: --export=--list or ./--list)"},
      {{"--import", "--dry-run", "dir"},
       "--import needs a FILE, not the option '--dry-run' (for a file of that name: --import=--dry-run or ./--dry-run)"},
      {{"--diff", "--against", "-x"},
       "--against needs a FILE, not the option '-x' (for a file of that name: --against=-x or ./-x)"},
  };
  for (const auto& [arguments, why] : cases) {
    SCOPED_TRACE(why);
    const ParsedOptions parsed = ParseOptions(arguments);
    EXPECT_FALSE(parsed.options.has_value()) << why;
    // The whole sentence is compared, so rewording a message means changing its row too.
    EXPECT_EQ(parsed.error, why);
  }
}

// --help stands whole above the prompt in a window of 80 x 24 and points
// to the fuller guide of the system: the man page on Linux, on Windows the
// manual beside koredit.exe in the zip, with a Windows path as its example.
TEST(Options, TheHelpFitsTheWindowAndPointsToTheSystemsGuide) {
  const std::string help = std::string(kAbout) + kUsage + "\n" + kHelp;
  std::size_t lines = 0;
  // The step counts a line once start has passed its newline: for "ab\ncd\n" start goes 0, 3, 6
  // and lines ends at 2.
  for (std::size_t start = 0; start < help.size(); ++lines) {
    const std::size_t end = help.find('\n', start);
    // Without this stop, npos + 1 would wrap to 0 and the loop would start over without end.
    ASSERT_NE(end, std::string::npos) << "the help does not end its last line";
    // The length is in bytes and leaves out the newline, so a line of exactly 80 passes.
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
  }
  // 22 of the window's 24 rows leaves two for the prompt.
  EXPECT_LE(lines, 22u);
  const std::string_view text(kHelp);
#ifdef _WIN32
  EXPECT_NE(text.find("koredit-manual.txt"), std::string_view::npos) << text;
  EXPECT_NE(text.find("C:\\Games\\KOR"), std::string_view::npos) << text;
  EXPECT_EQ(text.find("man koredit"), std::string_view::npos) << text;
#else
  EXPECT_NE(text.find("man koredit"), std::string_view::npos) << text;
#endif
}

}  // namespace
}  // namespace koredit
