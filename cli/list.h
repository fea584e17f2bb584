// koredit --list: the forty slots as a table a person reads.
#pragma once

#include <ostream>

namespace koredit {

// Works on the current folder, reading only; returns the exit status.
int RunList(std::ostream& out, std::ostream& err);

}  // namespace koredit
