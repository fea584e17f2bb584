// Paths as the system spells them: splitting one into its folder and its
// last name, joining them, telling an absolute one, the process's current
// folder, and the folders of the user's own (the home folder, the one
// programs keep their state in).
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

}  // namespace koredit
