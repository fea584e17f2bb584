// Loadout files, for the editor's W and L and for the verbs alike: a
// loadout file written (--export, W), the unsaved edits kept beside the
// game file (at a break, a hang-up, SIGTERM or a save that cannot be made),
// or in the user's state folder where the game folder refuses them, found
// again and removed once they are on disk, and a file named by the user
// read (--import, L, --diff --against). The one place that decides
// which names may be written (never one of the game folder's own files, a
// link to one, nor a name they or their backups may have), how a terminal,
// a pipe or a device is written, how much of a file is read, and how a
// file is replaced (old bytes or new, never a mix). Each call gives a
// report of what it did; the front-ends say it in their own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A file of edits kept unsaved: in the game folder, or in the state folder
// of the user koredit runs as (koredit/ in $XDG_STATE_HOME, else in
// ~/.local/state; on Windows in %LOCALAPPDATA%), named after the game
// folder's whole path.
struct KeptEdits {
  std::string name;           // within its folder
  std::string path;           // as it may be named from the game folder: the name, or the state folder's full path
  bool inStateFolder = false;
  FileIdentity file;
  std::int64_t modified = 0;  // its modification time, in seconds
};

// The state folder koredit keeps edits in, where the game folder refuses
// them; empty when the user's state folder is not known.
std::string StateFolderPath();
// What the game folder's files are named by in the state folder: the game
// folder's own name (every character but letters, digits, ".", "-" and "_",
// and any beyond ASCII, written as %XX; a long one cut), a hash of its
// whole path, and the game file's name: "cwd-6f1c2a9d3b4e5f60.KOR.EXE".
// Two folders of one name never share a file, and the name is short
// enough to type in L's field.
std::string StateFolderStem(const std::string& folderPath, const std::string& imageName);

// Every file of edits koredit kept for this game folder (KeptByKoredit: its
// second line says so, and it is the user's own), in the game folder and in
// the state folder, the oldest first. A folder that cannot be looked in
// gives none; neither folder is listed (the names a keep would take are
// looked up). Another user's file at such a name is left alone, its note
// (NotYoursNote) added to notYours when given.
std::vector<KeptEdits> KeptEditsFiles(const GameFiles& files, std::vector<std::string>* notYours = nullptr);

struct KeepReport {
  std::optional<KeptEdits> kept;  // where the edits went
  // Why the game folder did not take them, when they went to the state
  // folder or nowhere.
  std::optional<FileError> gameFolderRefused;
  // Why they were not kept at all: the state folder's failure (the game
  // folder's, gameFolderRefused, when there is no state folder to try).
  std::optional<FileError> failure;
};

// Keeps text, a loadout file, as a new file marked as kept by koredit on
// its second line: in the game folder, under the first free name of
// UnsavedLoadoutName, never over any file (an earlier file of kept edits
// stays, whole); where the game folder refuses it, the same way in the
// state folder (made, for the user alone, when it is missing).
KeepReport KeepEditsFile(const GameFiles& files, std::string text);

// The path of a kept file from the folder the game folder was named from
// (as the user gave it; empty: the game folder itself): the state folder's
// full path, or the name in that folder.
std::string KeptEditsPathFrom(const std::string& gameFolder, const KeptEdits& kept);

// A file's name as typed in a field of the screen (W, L): one that starts
// with "~/" is in the home folder, as a shell reads it.
std::string TypedFilePath(const std::string& typed);

// Where KeepEditsFile would keep edits now, as the user may name it from
// the game folder: the first free name in the game folder where it may be
// written, else the state folder's (a look only: nothing is made).
std::string NextKeptEditsPath(const GameFiles& files);

// The whole of a file of kept edits, at most kLoadoutFileMostBytes.
std::optional<std::string> ReadKeptEdits(const GameFiles& files, const KeptEdits& kept);

// Removes each file of kept edits found (by KeptEditsFiles) whose edits are
// all on disk, as onDisk tells from its bytes, where its name still leads
// to the file found; returns those removed.
std::vector<KeptEdits> RemoveKeptEditsOnDisk(const GameFiles& files, const std::vector<KeptEdits>& found,
                                             const std::function<bool(std::string_view bytes)>& onDisk);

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
