// Paths as the system spells them: splitting one into its folder and its
// last name, telling an absolute one, and the process's current folder.
// On Windows both '/' and '\' separate names, and a drive letter starts an
// absolute path. And Windows' rules for the names of a path, which the
// Windows file layer follows in the paths and names it hands the system:
// plain text, the same on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The last name of a path as Windows resolves it: without the dots and
// spaces at its end, which Windows drops ("kor.exe." and "kor.exe " open
// kor.exe).
std::string WindowsResolvedName(std::string_view name);

// The relative path (names between '/' or '\') as Windows resolves it from
// the folder it is named in, its names joined by '\': "." and empty names
// left out, the last name's trailing dots and spaces dropped, and one
// trailing dot of each name before it; "" for that folder itself. nullopt
// where Windows' own rules must decide: a ".." (a name outside the
// folder), a name that is dots and spaces alone, or a device's name (NUL,
// CON, COM1, "nul.txt", ...), which older Windows opens as the device in
// every folder.
std::optional<std::string> WindowsNameWithin(std::string_view path);

// The form of the full Windows path fullPath that the system takes at any
// length, past the 260 characters of MAX_PATH: "\\?\C:\x" for "C:\x",
// "\\?\UNC\server\share\x" for "\\server\share\x"; a path in that form
// already, a device's ("\\.\NUL") or one that is no full path, as it is.
// Windows passes the names of that form to the file system as they are,
// so fullPath must be made full by Windows' rules first (GetFullPathNameW).
std::string WindowsLongPath(std::string_view fullPath);

}  // namespace koredit
