// Running a verb into strings, and failing one file call of a run, for the
// tests of the command-line verbs.
#pragma once

#include <sstream>
#include <string>

#include "fileio/system_calls.h"

namespace koredit {

struct VerbOutput {
  int status = -1;
  std::string out;
  std::string err;
};

// verb(out, err) returns the exit status.
template <typename Verb>
VerbOutput RunVerbInto(Verb verb) {
  std::ostringstream out;
  std::ostringstream err;
  VerbOutput o;
  o.status = verb(out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// While installed, counts the file calls and fails the one numbered failAt
// (from 0) with error, or for error 0 lets a write store half its bytes;
// failed names it.
struct FailingCall {
  FailingCall() = default;
  FailingCall(int failing, int withError) : failAt(failing), error(withError) {}
  FailingCall(const FailingCall&) = delete;  // the hook points at this one
  FailingCall& operator=(const FailingCall&) = delete;

  int failAt = -1;
  int error = 0;
  int seen = 0;
  std::string failed;
  FileCallHook hook{[this](const FileCall& c) {
                      const int index = seen++;
                      if (index != failAt) return FileCallFault{};
                      failed = std::string(FileCallName(c.kind)) + "(" + std::string(c.file) + ") fails with " +
                               std::to_string(error);
                      if (error == 0) return StoresBytes(c.kind) ? FileCallFault{0, c.size / 2} : FileCallFault{};
                      return FileCallFault{error};
                    },
                    {}};

  template <typename Verb>
  VerbOutput Run(Verb verb) {
    FileCallHook* previous = SetFileCallHook(&hook);
    const VerbOutput o = RunVerbInto(verb);
    SetFileCallHook(previous);
    return o;
  }
};

}  // namespace koredit
