// A folder of the test's own under /tmp or in memory (on Windows, under the
// user's temporary folder), removed afterwards (entered for the test when
// asked), whole-file reads and writes, a file's permissions, and the names
// in a folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace koredit {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) {  // empty, or of no size known beforehand
    in.seekg(0);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The permissions of a file, as a save keeps them. On Windows they are the
// read-only attribute alone: the runtime adds the execute bits from the
// name's extension.
inline std::filesystem::perms PermissionsOf(const std::filesystem::path& path) {
  const std::filesystem::perms perms = std::filesystem::status(path).permissions();
#ifdef _WIN32
  using std::filesystem::perms::group_exec, std::filesystem::perms::others_exec, std::filesystem::perms::owner_exec;
  return perms & ~(owner_exec | group_exec | others_exec);
#else
  return perms;
#endif
}

// The names of the entries in folder.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder = ".") {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class TemporaryFolder {
 public:
  enum class Enter { kNo, kYes };
  // Where the folder is made: under /tmp, or in memory (under /dev/shm,
  // where there is one) for a test that makes thousands of folders and needs
  // none of the program's flushes to reach a disk.
  enum class Place { kTmp, kMemory };

  explicit TemporaryFolder(Enter enter = Enter::kNo, Place place = Place::kTmp) {
#ifndef _WIN32
    std::string pattern = "/dev/shm/koredit-test-XXXXXX";
    if (place == Place::kTmp || ::mkdtemp(pattern.data()) == nullptr) {
      pattern = "/tmp/koredit-test-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
#else
    // Windows has no folder in memory: both are under the user's temporary
    // folder, named from a random number until one is new.
    (void)place;
    std::random_device random;
    std::error_code error;
    for (int attempt = 0; path_.empty(); ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() / ("koredit-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
      if (error || attempt == 100) throw std::filesystem::filesystem_error("create_directory", candidate, error);
    }
#endif
    if (enter == Enter::kYes) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  ~TemporaryFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    // A test may have taken the write bit off a folder; give it back so that
    // everything can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace koredit
