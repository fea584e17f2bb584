#include "web/page_folder.h"

#include <cerrno>

#include "fileio/memory_files.h"
#include "fileio/paths.h"
#include "web/page_port.h"

namespace koredit::page {
namespace {

int WrittenBack(const memory::FolderChange& change) {
  const WriteBackResult result =
      change.kind == memory::ChangeKind::kPut ? PageWriteBack(change.name, change.bytes) : PageRemove(change.name);
  switch (result) {
    case WriteBackResult::kDone: return 0;
    case WriteBackResult::kRefused: return EACCES;
    default: return EIO;
  }
}

}  // namespace

OpenedFolder OpenPageFolder() {
  OpenedFolder opened;
  opened.name = PageOpenFolder();
  memory::Reset();
  memory::MakeFolder(kGameFolder);
  const std::string within = std::string(kGameFolder) + "/";
  for (int i = 0; i < PageFileCount(); ++i) {
    if (memory::PutFile(within + PageFileName(i), PageFileBytes(i)) == 0) ++opened.files;
  }
  EnterFolder(kGameFolder);
  memory::Mirror(kGameFolder, WrittenBack);
  return opened;
}

}  // namespace koredit::page
