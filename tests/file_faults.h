// The ways a file call is made to fail (an errno, a short write, a short
// write and then an errno), a hook that fails the call numbered so-and-so
// and logs every call, the name the user knows a call's file by, and a
// terminal that keeps the screen at every key the program waited for, with
// the look-ups on those screens: for the tests that fail each file call of
// a run in turn.
#pragma once

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/scripted_terminal.h"
#include "tui/screen.h"

namespace koredit {

struct LoggedCall {
  FileCallKind kind;
  std::string file;
  std::size_t size;
  std::int64_t flags = 0;  // an open's
};

inline std::string Describe(const LoggedCall& c) { return std::string(FileCallName(c.kind)) + "(" + c.file + ")"; }

struct Fault {
  const char* name;
  int error = 0;               // the call fails with this errno ...
  bool shortWrite = false;     // ... or, a write, stores half of its bytes
  int thenError = 0;           // and the next write fails with this errno (0: it works)
  const char* text = nullptr;  // the failure the screen names; nullptr: the run succeeds
  const char* cause = "";      // what the system said, after the file's name
};

inline void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// A write past the file-size limit (EFBIG, SIGXFSZ being ignored) goes the
// way of a full disk.
inline constexpr Fault kFaults[] = {
    {.name = "ENOENT", .error = ENOENT, .text = "File not found"},
    {.name = "EACCES", .error = EACCES, .text = "Path/File access error", .cause = " (Permission denied)"},
    {.name = "EROFS", .error = EROFS, .text = "Path/File access error", .cause = " (Read-only file system)"},
    {.name = "ENOSPC", .error = ENOSPC, .text = "Disk full"},
    {.name = "EFBIG", .error = EFBIG, .text = "Disk full", .cause = " (File too large)"},
    {.name = "EIO", .error = EIO, .text = "Input/output error"},
    {.name = "ShortWriteThenDiskFull", .shortWrite = true, .thenError = ENOSPC, .text = "Disk full"},
    {.name = "ShortWriteThenFileSizeLimit", .shortWrite = true, .thenError = EFBIG, .text = "Disk full",
     .cause = " (File too large)"},
    {.name = "ShortWrite", .shortWrite = true},
};

// Whether fault can be put on call: a short write only on a write of two
// bytes or more.
inline bool Applies(const Fault& fault, const LoggedCall& call) {
  return !fault.shortWrite || (StoresBytes(call.kind) && call.size >= 2);
}

// Counts the calls and fails the one numbered failAt (from 0) as fault says.
struct FaultPlan {
  int failAt = -1;
  const Fault* fault = nullptr;

  std::vector<LoggedCall> calls;
  int nextWriteError = 0;
  FileCallHook hook{[this](const FileCall& c) { return Decide(c); }, {}};

  FaultPlan() = default;
  FaultPlan(const FaultPlan&) = delete;  // the hook points at this one
  FaultPlan& operator=(const FaultPlan&) = delete;

  FileCallFault Decide(const FileCall& c) {
    const int index = static_cast<int>(calls.size());
    calls.push_back({c.kind, std::string(c.kind == FileCallKind::kMkstemp && !c.from.empty() ? c.from : c.file), c.size,
                     c.kind == FileCallKind::kOpen ? c.offset : 0});
    if (nextWriteError != 0 && StoresBytes(c.kind)) return {std::exchange(nextWriteError, 0)};
    if (index != failAt) return {};
    if (!fault->shortWrite) return {fault->error};
    nextWriteError = fault->thenError;
    return {0, c.size / 2};
  }
};

inline constexpr char kKnownBackupName[] = "kor.exe.orig";
inline constexpr char kKnownDatabaseBackupName[] = "WEAP.DB.orig";

// The name the user knows the file of a call by (a temporary file goes by
// the name of the file it stands in for), "" for a folder synced after a
// rename.
inline std::string KnownFile(const LoggedCall& c) {
  if (c.kind == FileCallKind::kOpendir || c.kind == FileCallKind::kReaddir) return "the game folder";
  if (c.kind == FileCallKind::kOpen && c.file == ".") return "the game folder";  // opened once, at start-up
  // Whose the folder is, where the rule for links asks.
  if (c.kind == FileCallKind::kOwner && c.file == "the game folder") return "the game folder";
  const std::string base = std::filesystem::path(c.file).filename().string();
  if (base.rfind(kKnownBackupName, 0) == 0) return kKnownBackupName;
  if (base.rfind(kKnownDatabaseBackupName, 0) == 0) return kKnownDatabaseBackupName;
  for (const std::string name : {"kor.exe", "WEAP.DB", "README.DOC"}) {
    if (base.compare(0, name.size(), name) == 0) return name;
  }
  return {};
}

// A fault the program may pass over (the run then does all its work): a
// check in front of a step, the folder synced after the rename, a system
// that cannot sync. A fault in reading the game folder must be reported;
// in an exit, so must one in storing or replacing a file, in syncing it, or
// in closing the saved file (one written to before: writtenBefore). A
// database backup there already is only looked at: one that cannot be read
// is no backup, and stops nothing.
inline bool MustBeReported(const LoggedCall& c, const Fault& f, bool exit, bool writtenBefore = true,
                           bool databaseBackupThere = false) {
  const std::string file = KnownFile(c);
  if (file == kKnownDatabaseBackupName && databaseBackupThere) return false;
  // A folder that may not be read keeps the exact names, and is opened
  // only to name its files in.
  if (c.kind == FileCallKind::kOpendir) return f.error != EACCES;
  if (c.kind == FileCallKind::kOpen && file == "the game folder") return f.error != EACCES;
  if (c.kind == FileCallKind::kReaddir) return true;
  if (!exit || file.empty()) return false;
  if (f.shortWrite) return f.thenError != 0;
  // The lock of a temporary file only keeps a clean-up off it.
  if (c.kind == FileCallKind::kFlock) return false;
  if (file == kKnownBackupName || file == kKnownDatabaseBackupName) {
    // Every step of making the backup counts, but for finding no backup
    // there and closing the copy read back.
    switch (c.kind) {
      // Found not there, or there and not readable (no backup then): the
      // save goes on.
      case FileCallKind::kOpen: return f.error != ENOENT && f.error != EACCES;
      case FileCallKind::kLstat: return f.error != ENOENT;
      case FileCallKind::kFsync: return f.error != EROFS;
      case FileCallKind::kClose:
      case FileCallKind::kUnlink:
      // The original's time is kept where the file system lets it.
      case FileCallKind::kKeepTime: return false;
      default: return true;
    }
  }
  switch (c.kind) {
    case FileCallKind::kWrite:
    case FileCallKind::kPwrite:
    case FileCallKind::kFtruncate:
    case FileCallKind::kKeepProperties:
    case FileCallKind::kRename:
      return true;
    case FileCallKind::kFsync:
      return f.error != EROFS;
    case FileCallKind::kClose:
      return file == "WEAP.DB" && writtenBefore;
    default:
      return false;
  }
}

// Keeps the screen as it stood at every key the program waited for.
struct WatchedTerminal : ScriptedTerminal {
  InputEvent NextInput() override {
    waits.push_back(lastShown);
    return ScriptedTerminal::NextInput();
  }
  std::vector<Screen> waits;
};

// Whether a screen the program waited on shows message with prompt on the
// row below it.
inline bool Showed(const std::vector<Screen>& waits, const std::string& message, const std::string& prompt) {
  for (const Screen& s : waits) {
    for (int row = 1; row < 25; ++row) {
      if (RowText(s, row).compare(0, message.size() + 1, message + " ") == 0 &&
          RowText(s, row + 1).compare(0, prompt.size(), prompt) == 0)
        return true;
    }
  }
  return false;
}

inline bool ShowedPrompt(const std::vector<Screen>& waits, const std::string& prompt) {
  for (const Screen& s : waits) {
    for (int row = 1; row <= 25; ++row) {
      if (RowText(s, row).compare(0, prompt.size(), prompt) == 0) return true;
    }
  }
  return false;
}

// Whether the program last waited at the main menu.
inline bool WaitedAtMenu(const std::vector<Screen>& waits) {
  return !waits.empty() && RowText(waits.back(), 10).rfind("Enter Choice: [Esc/Q/R/Enter]", 0) == 0;
}

// The files the process has open: its descriptors on Linux; on Windows the
// file layer's own (lowest free first, as on POSIX), which F_GETFL answers
// for: the count of handles is not kept everywhere (Wine gives none).
inline int OpenDescriptors() {
#ifdef _WIN32
  int n = 0;
  for (int fd = 0; fd < 1024; ++fd) n += native::Fcntl(fd, F_GETFL, 0) >= 0 ? 1 : 0;
  return n;
#else
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
#endif
}

}  // namespace koredit
