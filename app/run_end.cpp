/*
 * Turns the way a run ended into the lines, signal and status that main acts on, with unsaved
 * slots seen to before the game file is closed.
 */
#include "app/run_end.h"

#include <csignal>

#include "base/text.h"
#include "game/game_image.h"

namespace koredit {

RunEnd FinishRun(const ProgramExit& end, ProgramTables& tables, UnsavedSlotKeeper& keeper) {
  if (end.signal == kHangUpSignal || end.signal == SIGTERM) keeper.Keep();
  // Asked after Keep, and whatever the end was, so that an earlier keep's line is printed too.
  const std::string kept = keeper.Said();
  CloseGameImage(tables.image);
  RunEnd finish;
  // The message may name a file: it is printed escaped.
  if (!end.message.empty()) finish.errorLines.push_back(PrintableName(end.message));
  if (!kept.empty()) finish.errorLines.push_back(kept);
  finish.reportLine = end.report;
  finish.signal = end.signal;
  finish.status = end.status;
  return finish;
}

}  // namespace koredit
