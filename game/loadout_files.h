// Loadout files, for the editor's W and L and for the verbs alike: a
// loadout file written (--export, W), the unsaved slot changes kept beside
// the game file (at a break, a hang-up or SIGTERM), and a file named by the
// user read (--import, L, --diff --against). The one place that decides
// which names may be written (never one of the game folder's own files, a
// link to one, nor a name they or their backups may have), how a terminal,
// a pipe or a device is written, how much of a file is read, and how a
// file is replaced (old bytes or new, never a mix). Each call gives a
// report of what it did; the front-ends say it in their own words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/file_error.h"
#include "game/game_files.h"
#include "game/game_folder.h"

namespace koredit {

// The most a loadout file may hold: a whole loadout is under 2 KB.
constexpr std::size_t kLoadoutFileMostBytes = kMegabyte;

enum class LoadoutWrite {
  kNew,       // a new file made at the name
  kReplaced,  // a new file put in the place of the one there
  // The file there written over, where a new file could not take its
  // place whole (its folder takes no new file, it has other names).
  kInPlace,
  kToDevice,  // a terminal, a pipe or a device, written to as it is
  kOwnFile,   // refused: the name leads to one of the game folder's own files (ownFile)
  kOwnName,   // refused: a name the game folder's own files or their backups may have
  kNotKept,   // refused: the unsaved changes' name holds a file koredit did not keep
  // refused: a file is there that is not a loadout file (W asks first,
  // --export takes --force to replace it)
  kNotALoadoutFile,
  kFailed,    // failure says why; whatever was there is as it was
};

struct LoadoutWriteReport {
  LoadoutWrite outcome = LoadoutWrite::kFailed;
  std::string ownFile;               // kOwnFile: which, as found ("kor.exe")
  std::optional<FileError> failure;  // kFailed

  bool Written() const {
    return outcome == LoadoutWrite::kNew || outcome == LoadoutWrite::kReplaced || outcome == LoadoutWrite::kInPlace ||
           outcome == LoadoutWrite::kToDevice;
  }
};

// What a name that leads to a terminal, a pipe or a device gets: text
// written to it as it is, as `cat > FILE` would (and /dev/stdout, /dev/fd/N
// the file open there, never opened anew), or refused as no regular file.
enum class Devices { kWritten, kRefused };

// Whether a file there that is not a loadout file is replaced: only when
// the user says so.
enum class OtherFiles { kKept, kReplaced };

// Writes text as the loadout file path (from the current folder), named
// shown in every failure: refused by the name rules, else written to the
// device it is, else made new or put in place of the file there (written
// over in place where its folder takes no new file), the folder's
// leftover temporary files removed first. In the game folder the name is
// taken by the game folder's rule for links (fileio/link_rule.h); a file
// of a pseudo file system (/proc, /sys) is refused; a file there that is
// not a loadout file (its first line is no loadout header) is replaced only
// with others kReplaced.
LoadoutWriteReport WriteLoadoutFile(const GameFiles& files, const std::string& path, const std::string& shown,
                                    std::string_view text, Devices devices, OtherFiles others = OtherFiles::kKept);

// Keeps the loadout text as the file of UnsavedLoadoutName in the game
// folder, marked as kept by koredit on its second line: made new (kNew), or
// put in place of a file koredit kept the same way earlier (kReplaced);
// anything else of that name is left as it is (kNotKept).
LoadoutWriteReport WriteUnsavedLoadoutFile(const GameFiles& files, std::string text);

// Whether a regular file of UnsavedLoadoutName is in the game folder, not
// changes another user kept (LeftByOwnUser).
bool UnsavedLoadoutThere(const GameFiles& files);
// For changes another user kept there: the note that says so.
std::optional<std::string> UnsavedLoadoutNotYours(const GameFiles& files);

enum class FileRead {
  kRead,
  kTooLarge,  // longer than the bound: refused, not read
  kFailed,    // failure says why
};

struct FileReadReport {
  FileRead outcome = FileRead::kFailed;
  std::string bytes;                 // kRead: the whole file
  std::optional<FileError> failure;  // kFailed
};

// Reads the regular file path (from the current folder) whole, when it
// holds at most most bytes (kLoadoutFileMostBytes, kGameFileMostBytes);
// named shown in a failure.
FileReadReport ReadNamedFile(const std::string& path, const std::string& shown, std::size_t most);

}  // namespace koredit
