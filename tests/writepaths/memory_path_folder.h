// What only the write paths' folder in memory has (path_folder_memory.cpp):
// the page's copy of the player's folder, which takes each change the
// memory file system tells it, the changes in the order told, and one of
// them refused, as the browser refuses a write that lost its permission.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fileio/memory_files.h"
#include "tests/writepaths/path_folder.h"

namespace koredit {

struct RealChange {
  memory::ChangeKind kind = memory::ChangeKind::kPut;
  std::string name;
  std::string bytes;
};

// The changes the folder entered was told, from its making on.
const std::vector<RealChange>& RealChanges();
// The change numbered index (of RealChanges) is refused with err, once.
void RefuseRealChange(std::size_t index, int err);
// The page's copy of the player's folder, as changes leave it.
void ApplyRealChange(const RealChange& change, FolderFiles& files);

}  // namespace koredit
