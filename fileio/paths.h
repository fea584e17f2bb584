// Paths as the system spells them: splitting one into its folder and its
// last name, telling an absolute one, and the process's current folder.
// On Windows both '/' and '\' separate names, and a drive letter starts an
// absolute path.
#pragma once

#include <optional>
#include <string>

namespace koredit {

// The last name of path: "WEAP.DB" of "games/kor/WEAP.DB".
std::string BaseName(const std::string& path);
// The folder of path: "." for a bare name, "/" for a name in the root.
std::string DirName(const std::string& path);
// Whether path names its file without the current folder: "/games/kor",
// and on Windows "C:\games", "C:games", "\games".
bool IsAbsolutePath(const std::string& path);

// The current folder's full path; nullopt with errno set when it cannot be
// told.
std::optional<std::string> CurrentFolder();
// Makes path the current folder; false with errno set when it cannot be.
bool EnterFolder(const std::string& path);

}  // namespace koredit
