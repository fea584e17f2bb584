#include "app/run_end.h"

#include <csignal>

#include "app/end_report.h"
#include "base/text.h"
#include "game/game_image.h"

namespace koredit {

bool EndsAsHangUp(const ProgramExit& end) {
  return end.terminalClosed || end.signal == kHangUpSignal || end.signal == SIGTERM;
}

RunEnd FinishRun(const ProgramExit& end, ProgramTables& tables, UnsavedSlotKeeper& keeper) {
  if (EndsAsHangUp(end)) keeper.Keep();
  const std::string kept = keeper.Said();
  CloseGameImage(tables.image);
  RunEnd finish;
  // The message may name a file: it is printed escaped.
  if (!end.message.empty()) finish.errorLines.push_back(PrintableName(end.message));
  if (!kept.empty()) finish.errorLines.push_back(kept);
  // Only a way out of the menu ends with status 0; it says what the run's
  // saves wrote (and the files of kept edits they removed). Any other end
  // says that a game file the run created stays empty.
  const bool created = tables.image.created;
  if (end.status == 0 && end.signal == 0) {
    finish.reportLine = EndLine(tables.files.image, tables.files.database, tables.saves, created);
    if (const std::string removed = KeptEditsRemovedWords(tables.keptEditsRemoved); !removed.empty())
      finish.reportLine += "; " + removed;
  } else if (const std::string empty = CreatedEmptyLine(tables.files.image, tables.saves, created); !empty.empty()) {
    finish.errorLines.push_back(empty);
  }
  finish.signal = end.signal;
  finish.status = end.status;
  return finish;
}

}  // namespace koredit
