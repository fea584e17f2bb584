// The write paths' folders on the disk, where kPathFolders says.
#include <filesystem>
#include <string>

#include "tests/file_faults.h"
#include "tests/temporary_folder.h"
#include "tests/writepaths/path_folder.h"
#include "tests/writepaths/write_paths.h"

namespace koredit {

namespace fs = std::filesystem;

// Making a Place makes and enters the folder, and destroying it leaves and removes it, so the
// relative names used below resolve inside it.
struct PathFolder::Place {
  TemporaryFolder folder{TemporaryFolder::Enter::kYes, kPathFolders};
};

PathFolder::PathFolder() : place_(std::make_unique<Place>()) {}
// Defaulted here, where Place is a complete type, since unique_ptr cannot delete an incomplete
// one.
PathFolder::~PathFolder() = default;

void PutPathFile(const std::string& name, const std::string& bytes) { WriteFileBytes(name, bytes); }
void RemovePathFile(const std::string& name) { fs::remove(name); }
void LinkPathFile(const std::string& existing, const std::string& name) { fs::create_hard_link(existing, name); }

bool SymlinkPathFile(const std::string& target, const std::string& name) {
  // The error_code overload does not throw, so a refused link becomes false and the caller can
  // skip its test.
  std::error_code error;
  fs::create_symlink(target, name, error);
  return !error;
}

FolderFiles ReadFolderFiles() {
  FolderFiles files;
  for (const auto& entry : fs::directory_iterator(".")) {
    // The link itself is looked at, so a link is listed as one rather than as its target's bytes.
    const fs::file_status st = entry.symlink_status();
    files[entry.path().filename().string()] =
        fs::is_regular_file(st) ? ReadFileBytes(entry.path()) : "(not a regular file: type " + std::to_string(static_cast<int>(st.type())) + ")";
  }
  return files;
}

int OpenPathDescriptors() { return OpenDescriptors(); }

}  // namespace koredit
