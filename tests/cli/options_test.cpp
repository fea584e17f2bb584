#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koredit {
namespace {

TEST(Options, TheVerbTheFolderAndTheSwitches) {
  struct Case {
    std::vector<std::string> arguments;
    Verb verb;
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
      {.arguments = {"--import", "a.txt", "--force", "dir"}, .verb = Verb::kImport, .folder = "dir", .force = true},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->verb, c.verb);
    EXPECT_EQ(parsed.options->folder, c.folder);
    EXPECT_EQ(parsed.options->noBackup, c.noBackup);
    EXPECT_EQ(parsed.options->force, c.force);
  }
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
      {{"--restore", "--no-backup"}, "--no-backup goes with the editor and --import only"},
      {{"--force"}, "--force goes with --import only"},
      {{"--import", "a.txt", "--force=yes"}, "option '--force' takes no value"},
  };
  for (const auto& [arguments, why] : cases) {
    const ParsedOptions parsed = ParseOptions(arguments);
    EXPECT_FALSE(parsed.options.has_value()) << why;
    EXPECT_EQ(parsed.error, why);
  }
}

}  // namespace
}  // namespace koredit
