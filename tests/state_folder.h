// The user's state folder set to a folder of the test's own for one scope
// (XDG_STATE_HOME on Linux, LOCALAPPDATA on Windows), so that edits kept
// there never reach the state folder of the user running the tests.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace koredit {

class ScopedStateFolder {
 public:
#ifdef _WIN32
  static constexpr const char* kVariable = "LOCALAPPDATA";
#else
  static constexpr const char* kVariable = "XDG_STATE_HOME";
#endif

  explicit ScopedStateFolder(const std::string& path) {
    if (const char* old = std::getenv(kVariable)) previous_ = old;
    Set(path.c_str());
  }
  ~ScopedStateFolder() { Set(previous_ ? previous_->c_str() : nullptr); }
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;

 private:
  static void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(kVariable, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(kVariable, value, 1);
    } else {
      ::unsetenv(kVariable);
    }
#endif
  }

  std::optional<std::string> previous_;
};

}  // namespace koredit
