// The failure a file operation ends with, as the program words it, for tests
// that compare it with the message the user must see.
#pragma once

#include <string>

#include "fileio/failure_text.h"

namespace koredit {

// FailureMessage of the FileError call throws, or "no failure".
template <typename Call>
std::string FailureOf(Call call) {
  try {
    call();
  } catch (const FileError& e) {
    return FailureMessage(e);
  }
  return "no failure";
}

}  // namespace koredit
