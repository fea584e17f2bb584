#include "cli/run_verb.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/restore.h"

namespace koredit {

bool EnterGameFolder(const Options& options, std::ostream& err) {
  if (options.folder.empty() || ::chdir(options.folder.c_str()) == 0) return true;
  err << "koredit: cannot work in " << options.folder << ": " << std::strerror(errno) << "\n";
  return false;
}

int RunVerb(const Options& options, std::ostream& out, std::ostream& err) {
  if (!EnterGameFolder(options, err)) return 1;
  switch (options.verb) {
    case Verb::kRestore: return RunRestore(out, err);
    default: return 2;
  }
}

}  // namespace koredit
