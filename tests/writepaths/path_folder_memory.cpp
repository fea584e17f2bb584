// The write paths' folders in the memory file system of the browser build.
// Each is mirrored into a copy of its own, as the page keeps the player's
// folder in step; what a path leaves is read back from that copy, and each
// read checks that it holds what the program's folder holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fileio/memory_files.h"
#include "fileio/native_calls.h"
#include "tests/writepaths/memory_path_folder.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {

struct PathFolder::Place {
  std::string path;
  FolderFiles real;
  std::vector<RealChange> changes;
  std::optional<std::size_t> refuseAt;
  int refusal = 0;
};

namespace {

PathFolder::Place* gPlace = nullptr;

int TakeChange(const memory::FolderChange& c) {
  PathFolder::Place& p = *gPlace;
  const std::size_t index = p.changes.size();
  p.changes.push_back({c.kind, c.name, std::string(c.bytes)});
  if (p.refuseAt == index) return p.refusal;
  ApplyRealChange(p.changes.back(), p.real);
  return 0;
}

// The files of the folder entered, as the program sees them.
FolderFiles ProgramView() {
  FolderFiles files;
  for (const std::string& name : memory::NamesIn(".")) {
    const std::optional<std::string> bytes = memory::FileBytes(name);
    files[name] = bytes ? *bytes : "(not a regular file: a folder)";
  }
  return files;
}

}  // namespace

// A folder of a leaked descriptor's stays, so that the leak is counted.
PathFolder::PathFolder() : place_(std::make_unique<Place>()) {
  static int made = 0;
  if (memory::OpenDescriptorCount() == 0) memory::Reset();
  place_->path = "/game" + std::to_string(++made);
  memory::MakeFolder(place_->path);
  native::EnterFolder(place_->path.c_str());
  gPlace = place_.get();
  memory::Mirror(place_->path, TakeChange);
}

PathFolder::~PathFolder() {
  memory::Mirror("", {});
  gPlace = nullptr;
  native::EnterFolder("/");
  if (memory::OpenDescriptorCount() == 0) memory::Reset();
}

// A file put in the player's folder is one the page reads in (the folder is
// mirrored anew, as the page does at each open).
void PutPathFile(const std::string& name, const std::string& bytes) {
  memory::PutFile(name, bytes);
  gPlace->real[name] = bytes;
  memory::Mirror(gPlace->path, TakeChange);
}

void RemovePathFile(const std::string& name) {
  native::Unlinkat(AT_FDCWD, name.c_str());
  gPlace->real.erase(name);
  memory::Mirror(gPlace->path, TakeChange);
}

// A second name of a file: the page would read it as a file of its own,
// but the program is to find the link it has on a disk.
void LinkPathFile(const std::string& existing, const std::string& name) {
  memory::LinkFile(existing, name);
  gPlace->real[name] = gPlace->real[existing];
  memory::Mirror(gPlace->path, TakeChange);
}

// No symbolic link is ever made in memory.
bool SymlinkPathFile(const std::string& /*target*/, const std::string& /*name*/) { return false; }

FolderFiles ReadFolderFiles() {
  const FolderFiles program = ProgramView();
  const std::string apart = Differences(program, gPlace->real);
  if (!apart.empty()) ADD_FAILURE() << "the player's folder is not what the program's is: " << apart;
  return gPlace->real;
}

int OpenPathDescriptors() { return memory::OpenDescriptorCount(); }

const std::vector<RealChange>& RealChanges() { return gPlace->changes; }

void RefuseRealChange(std::size_t index, int err) {
  gPlace->refuseAt = index;
  gPlace->refusal = err;
}

void ApplyRealChange(const RealChange& change, FolderFiles& files) {
  if (change.kind == memory::ChangeKind::kPut) {
    files[change.name] = change.bytes;
  } else {
    files.erase(change.name);
  }
}

}  // namespace koredit
