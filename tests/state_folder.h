// A variable of the environment set for one scope and put back after it;
// the user's state folder so set to a folder of the test's own
// (XDG_STATE_HOME on Linux, LOCALAPPDATA on Windows), so that edits kept
// there never reach the state folder of the user running the tests.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace koredit {

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name_)) previous_ = old;
    Set(value.c_str());
  }
  ~ScopedVariable() { Set(previous_ ? previous_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) const {
#ifdef _WIN32
    _putenv_s(name_, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> previous_;
};

class ScopedStateFolder {
 public:
#ifdef _WIN32
  static constexpr const char* kVariable = "LOCALAPPDATA";
#else
  static constexpr const char* kVariable = "XDG_STATE_HOME";
#endif

  explicit ScopedStateFolder(const std::string& path) : set_(kVariable, path) {}

 private:
  ScopedVariable set_;
};

}  // namespace koredit
