// Paths as the system spells them: splitting one into its folder and its
// last name, joining them, telling an absolute one, the process's current
// folder, and the folders of the user's own (the home folder, the one
// programs keep their state in).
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
// name in folder, joined by the system's separator (none added after one).
std::string JoinPath(const std::string& folder, const std::string& name);

// The home folder as a shell's ~ names it: $HOME (on Windows
// %USERPROFILE%), else the home of the user the program runs as; nullopt
// when none is known.
std::optional<std::string> HomeFolder();
// path with a leading "~/" (on Windows "~\" too) in the home folder, as a
// shell reads it: "~/x.txt" is x.txt there. Any other path, and one whose
// home folder is not known, as it is.
std::string WithHomeFolder(const std::string& path);
// Where the user the program runs as keeps the state of programs:
// $XDG_STATE_HOME when it is an absolute path, else .local/state in that
// user's home (the user database's, so that under sudo it is root's, not
// the $HOME sudo may keep); on Windows %LOCALAPPDATA%. nullopt when none is
// known.
std::optional<std::string> UserStateFolder();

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
