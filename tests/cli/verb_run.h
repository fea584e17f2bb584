// Running a verb into strings, for the tests of the command-line verbs.
#pragma once

#include <sstream>
#include <string>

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

}  // namespace koredit
