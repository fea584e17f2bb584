#include "fileio/paths.h"

#include <string_view>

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

}  // namespace

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return path.substr(RootLength(path));
  return path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  const std::size_t root = RootLength(path);
  const auto slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos || slash < root) return root > 0 ? path.substr(0, root) : ".";
  if (slash == root) return path.substr(0, root + 1);
  return path.substr(0, slash);
}

bool IsAbsolutePath(const std::string& path) {
  if (path.empty()) return false;
  if (std::string_view(kSeparators).find(path.front()) != std::string_view::npos) return true;
  return RootLength(path) > 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (std::string_view(kSeparators).find(folder.back()) != std::string_view::npos) return folder + name;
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
  if (path.size() < 2 || path[0] != '~' || std::string_view(kSeparators).find(path[1]) == std::string_view::npos)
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

}  // namespace koredit
