#include "terminal/screen_fit.h"

#include <algorithm>

#include "ending/program_exit.h"
#include "tui/screen_layout.h"

namespace koredit {

ScreenPlacement PlaceScreen(int height, int width) {
  ScreenPlacement placement;
  for (const ScreenLayout& layout : kScreenLayouts) {
    if (layout.size.rows <= height && layout.size.cols <= width) {
      placement.fits = true;
      placement.size = layout.size;
    }
  }
  if (placement.fits) {
    placement.top = (height - placement.size.rows) / 2;
    placement.left = (width - placement.size.cols) / 2;
  }
  return placement;
}

std::string TooSmallNote(int width, int height, const BreakKeeper* keeper, std::string_view device) {
  const ScreenSize least = kScreenLayouts.front().size;
  std::string note = "koredit needs a " + std::string(device) + " of " + std::to_string(least.cols) + " x " +
                     std::to_string(least.rows) + "; this one is " + std::to_string(width) + " x " +
                     std::to_string(height) + ". Make it larger, or press Ctrl+C to quit.";
  if (keeper != nullptr) {
    if (const std::string outlook = keeper->Outlook(); !outlook.empty()) note += " " + outlook;
  }
  return note;
}

std::string BreakNote(std::string_view kept) {
  return "*Break* " + std::string(kept) + " Hit any key to return to system";
}

std::vector<std::string> WrapNote(std::string_view note, int width, int height) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  const auto columns = static_cast<std::size_t>(std::max(width, 1));
  while (pos < note.size() && static_cast<int>(lines.size()) < height) {
    std::size_t len = std::min(columns, note.size() - pos);
    if (pos + len < note.size()) {
      const std::size_t space = note.rfind(' ', pos + len);
      if (space != std::string_view::npos && space > pos) len = space - pos;
    }
    lines.emplace_back(note.substr(pos, len));
    pos += len;
    while (pos < note.size() && note[pos] == ' ') ++pos;
  }
  return lines;
}

void EndRunAtNote(BreakKeeper* keeper, const std::function<void(const std::string& note)>& showUntilKey) {
  const std::string kept = keeper != nullptr ? keeper->KeepForBreak() : std::string();
  if (!kept.empty()) showUntilKey(BreakNote(kept));
  throw ProgramExit{kExitFailure, "*Break*"};
}

}  // namespace koredit
