/*
 * Splits, joins and classifies paths as text, asks the system for the user's and the process's
 * folders, and applies Windows' naming rules to text. The splitting half depends on the build:
 * kSeparators and RootLength differ between Windows and other systems, and BaseName, DirName and
 * IsAbsolutePath follow them. The Windows-rule half is the same in each build and takes both
 * separators through IsWindowsSeparator. Nothing is stored here between calls.
 */
#include "fileio/paths.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fileio/system_calls.h"

namespace koredit {
namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// Where the folder part of path ends: past a drive letter ("C:") on
// Windows, so that "C:x" lies in "C:".
std::size_t RootLength(const std::string& path) {
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':') return 2;
#endif
  (void)path;
  return 0;
}

bool IsWindowsSeparator(char c) { return c == '/' || c == '\\'; }
// A separator of a path on this system (kSeparators).
bool IsSeparator(char c) { return std::string_view(kSeparators).find(c) != std::string_view::npos; }

// The names Windows keeps for its devices in every folder, with or without
// an extension (on Windows 11 without one only, which is the system's to
// decide).
bool IsDeviceName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                                               "CLOCK$", "CONFIG$"};
  // The name is cut at its first dot, then loses the spaces before it: "nul .tar.gz" becomes "nul"
  // and matches.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const std::string_view device : kDevices)
    if (SameIgnoringAsciiCase(name, device)) return true;
  // COM0 to COM9 and LPT0 to LPT9, the superscript digits (UTF-8) too.
  for (const std::string_view port : {"COM", "LPT"}) {
    // A bare "COM" is too short to be a port, and "COM10" leaves "10", which matches no case
    // below.
    if (name.size() < 4 || !SameIgnoringAsciiCase(name.substr(0, 3), port)) continue;
    const std::string_view number = name.substr(3);
    if ((number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" || number == "\xC2\xB2" ||
        number == "\xC2\xB3")
      return true;
  }
  return false;
}

}  // namespace

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return path.substr(RootLength(path));
  return path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  const std::size_t root = RootLength(path);
  const auto slash = path.find_last_of(kSeparators);
  // With no separator past the root, the root itself is the folder: "C:x" gives "C:" on Windows,
  // and "x" gives ".".
  if (slash == std::string::npos || slash < root) return root > 0 ? path.substr(0, root) : ".";
  // The separator right after the root is kept: "/x" lies in "/" and "C:\x" in "C:\", while "C:"
  // alone would mean the drive's current folder.
  if (slash == root) return path.substr(0, root + 1);
  return path.substr(0, slash);
}

bool IsAbsolutePath(const std::string& path) {
  if (path.empty()) return false;
  if (IsSeparator(path.front())) return true;
  return RootLength(path) > 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsSeparator(folder.back())) return folder + name;
#ifdef _WIN32
  return folder + "\\" + name;
#else
  return folder + "/" + name;
#endif
}

std::optional<std::string> HomeFolder() {
#ifdef _WIN32
  std::optional<std::string> home = sys::EnvironmentValue("USERPROFILE");
#else
  std::optional<std::string> home = sys::EnvironmentValue("HOME");
#endif
  if (home && !home->empty()) return home;
  return sys::HomeOfProcessUser();
}

std::string WithHomeFolder(const std::string& path) {
  if (path.size() < 2 || path[0] != '~' || !IsSeparator(path[1]))
    return path;
  const std::optional<std::string> home = HomeFolder();
  if (!home) return path;
  return JoinPath(*home, path.substr(2));
}

std::optional<std::string> UserStateFolder() {
#ifdef _WIN32
  std::optional<std::string> local = sys::EnvironmentValue("LOCALAPPDATA");
  if (local && IsAbsolutePath(*local)) return local;
  return std::nullopt;
#else
  const std::optional<std::string> state = sys::EnvironmentValue("XDG_STATE_HOME");
  // A relative value is passed over, as it would move with the current folder.
  if (state && IsAbsolutePath(*state)) return state;
  std::optional<std::string> home = sys::HomeOfProcessUser();
  if (!home) home = sys::EnvironmentValue("HOME");
  if (!home || !IsAbsolutePath(*home)) return std::nullopt;
  return JoinPath(JoinPath(*home, ".local"), "state");
#endif
}

std::optional<std::string> CurrentFolder() {
  std::string path;
  if (sys::CurrentFolder(path) != 0) return std::nullopt;
  return path;
}

bool EnterFolder(const std::string& path) { return sys::EnterFolder(path.c_str()) == 0; }

std::string WindowsResolvedName(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return std::string(name);
}

std::optional<std::string> WindowsNameWithin(std::string_view path) {
  if (!path.empty() && IsWindowsSeparator(path.front())) return std::nullopt;
  std::vector<std::string_view> names;
  // start may equal the size: after "a/" one last, empty name is read there and dropped, and the
  // next start is past the end.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = start;
    while (end < path.size() && !IsWindowsSeparator(path[end])) ++end;
    const std::string_view name = path.substr(start, end - start);
    if (name == "..") return std::nullopt;
    if (!name.empty() && name != ".") names.push_back(name);
    start = end + 1;
  }
  std::string within;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name(names[i]);
    // The last name is trimmed first, then tested: "x.db. " becomes "x.db", while "..." becomes
    // empty and is refused.
    if (i + 1 == names.size()) {
      name = WindowsResolvedName(name);
      if (name.empty() || IsDeviceName(name)) return std::nullopt;
    } else {
      // Only one dot goes here: "a./b" gives "a\b", but "a../b" gives "a.\b". back() needs a name
      // that is not empty, which the loop above ensures.
      if (name.back() == '.') name.pop_back();
      if (name.find_first_not_of('.') == std::string::npos) return std::nullopt;
    }
    within += (within.empty() ? "" : "\\") + name;
  }
  return within;
}

std::string WindowsLongPath(std::string_view fullPath) {
  const auto startsWith = [&](std::string_view start) { return fullPath.substr(0, start.size()) == start; };
  // Tested before the plain "\\" below, which two of these forms start with too and which would
  // turn them into a share's path.
  if (startsWith("\\\\?\\") || startsWith("\\\\.\\") || startsWith("\\??\\")) return std::string(fullPath);
  if (startsWith("\\\\")) return "\\\\?\\UNC\\" + std::string(fullPath.substr(2));
  // A backslash is required after the colon: "C:x" depends on the drive's current folder, and
  // "C:/x" would carry a slash into a form where Windows no longer converts it.
  const bool drive = fullPath.size() >= 3 && fullPath[1] == ':' && fullPath[2] == '\\' &&
                     ((fullPath[0] >= 'A' && fullPath[0] <= 'Z') || (fullPath[0] >= 'a' && fullPath[0] <= 'z'));
  if (drive) return "\\\\?\\" + std::string(fullPath);
  return std::string(fullPath);
}

}  // namespace koredit
