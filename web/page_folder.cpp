/*
 * Copies the page's open folder into the memory file system and sends later changes back through
 * the page. OpenPageFolder clears the memory files first, puts in the help text and the game
 * files, and then enters the folder. WrittenBack turns the page's answers into errno values for
 * the mirror.
 */
#include "web/page_folder.h"

#include <cerrno>

#include "base/text.h"
#include "fileio/memory_files.h"
#include "fileio/paths.h"
#include "fileio/system_calls.h"
#include "web/page_port.h"

namespace koredit::page {
namespace {

constexpr char kGameFileName[] = "KOR.EXE";

int WrittenBack(const memory::FolderChange& change) {
  const WriteBackResult result =
      change.kind == memory::ChangeKind::kPut ? PageWriteBack(change.name, change.bytes) : PageRemove(change.name);
  switch (result) {
    case WriteBackResult::kDone: return 0;
    case WriteBackResult::kRefused: return EACCES;
    case WriteBackResult::kNoSpace: return ENOSPC;
    // kFailed, and any number the page gives outside the enum, ends as EIO.
    default: return EIO;
  }
}

// The lock another koredit would hold on the game file, under each name
// the program may find it by; held open for the rest of the run.
void HoldGameFileLock() {
  for (const std::string& name : memory::NamesIn(kGameFolder)) {
    if (!SameIgnoringAsciiCase(name, kGameFileName)) continue;
    // The bare name is looked up in the current folder, so EnterFolder has to come first.
    const int fd = sys::Openat(AT_FDCWD, name.c_str(), O_RDONLY);
    if (fd >= 0) sys::Flock(fd, LOCK_EX | LOCK_NB, name);
  }
}

}  // namespace

OpenedFolder OpenPageFolder() {
  OpenedFolder opened;
  opened.name = PageOpenFolder();
  memory::Reset();
  memory::SetProgramPath(kProgramPath);
  const std::string help = kInstalledHelpText;
  if (const std::string text = PageHelpText(); !text.empty()) {
    memory::MakeFolder(help.substr(0, help.rfind('/')));
    memory::PutFile(help, text);
  }
  memory::MakeFolder(kGameFolder);
  const std::string within = std::string(kGameFolder) + "/";
  for (int i = 0; i < PageFileCount(); ++i) {
    if (memory::PutFile(within + PageFileName(i), PageFileBytes(i)) == 0) ++opened.files;
  }
  EnterFolder(kGameFolder);
  opened.inUse = PageFolderInUse();
  if (opened.inUse) HoldGameFileLock();
  // Mirroring starts after the files are loaded, so that loading them is not itself a change to
  // write back.
  memory::Mirror(kGameFolder, WrittenBack);
  return opened;
}

}  // namespace koredit::page
