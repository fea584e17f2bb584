// Where the write-path drivers make the folder a path runs in, set it up and
// read it back: each test binary links one of two. On the disk
// (path_folder_disk.cpp), a folder of the test's own; in the memory file
// system of the browser build (path_folder_memory.cpp), a folder there that
// the page's copy of the player's folder mirrors, which is what the drivers
// read back, so that they hold what the page writes back to the same
// promises as a disk.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace koredit {

// Each entry of a folder by name, with the bytes of a regular file (of any
// other entry, a line that says what it is).
using FolderFiles = std::map<std::string, std::string>;

// A new, empty folder, entered as the current folder while it lives; left
// and removed after.
class PathFolder {
 public:
  PathFolder();
  PathFolder(const PathFolder&) = delete;
  PathFolder& operator=(const PathFolder&) = delete;
  ~PathFolder();

  struct Place;

 private:
  std::unique_ptr<Place> place_;
};

// The files of the folder entered, as a player would find them there.
void PutPathFile(const std::string& name, const std::string& bytes);
void RemovePathFile(const std::string& name);
void LinkPathFile(const std::string& existing, const std::string& name);
// A symbolic link at name to target; false where the folder can hold none
// (in memory; on Windows, without the privilege).
bool SymlinkPathFile(const std::string& target, const std::string& name);
FolderFiles ReadFolderFiles();

// How many files the process holds open.
int OpenPathDescriptors();

}  // namespace koredit
