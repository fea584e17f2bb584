// The verbs that need no terminal, run on the game folder the command line
// names.
#pragma once

#include <ostream>
#include <string>

#include "cli/options.h"

namespace koredit {

// Enters the game folder, then runs the verb; returns the exit status (a
// folder that cannot be entered is a failure, said on err).
int RunVerb(const Options& options, std::ostream& out, std::ostream& err);

// Enters options.folder (nothing when empty; for a file, the folder it lies
// in); false after saying why on err.
bool EnterGameFolder(const Options& options, std::ostream& err);

// What the end of an editor's run that failed says, after its failure,
// when the folder it worked in holds no WEAP.DB (koredit.exe started by a
// double click in its own folder): which folder it looked in, folder, and
// how to start it on the game folder.
std::string NoGameFolderNote(const std::string& folder);
// Says it on err where the current folder holds no WEAP.DB.
void SayWhenNoGameFolder(std::ostream& err);

}  // namespace koredit
