#include "terminal/screen_fit.h"

#include <algorithm>

#include "ending/program_exit.h"
#include "ending/system_words.h"
#include "tui/screen_layout.h"
#include "tui/wrapped_text.h"

namespace koredit {

ScreenPlacement PlaceScreen(int height, int width) {
  ScreenPlacement placement;
  // The last layout that fits wins, so kScreenLayouts must run from smallest to largest;
  // TooSmallNote relies on the same order when it takes the front one as the least.
  for (const ScreenLayout& layout : kScreenLayouts) {
    if (layout.size.rows <= height && layout.size.cols <= width) {
      placement.fits = true;
      placement.size = layout.size;
    }
  }
  if (placement.fits) {
    // An odd remainder goes below and to the right: 25 rows in a height of 30 give top 2, leaving
    // 3 below.
    placement.top = (height - placement.size.rows) / 2;
    placement.left = (width - placement.size.cols) / 2;
  }
  return placement;
}

namespace {

std::string SizeText(int cols, int rows) { return std::to_string(cols) + " x " + std::to_string(rows); }
// A size in the shorter forms, which no row break cuts in two.
std::string ShortSizeText(int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); }

std::string Outlook(const BreakKeeper* keeper) { return keeper != nullptr ? keeper->Outlook() : std::string(); }

// The form with more after it, if there is more.
std::string With(const std::string& form, const std::string& more) {
  return more.empty() ? form : form + " " + more;
}

// The lines of the first form that the window holds whole, or of the last
// as far as the window goes.
std::vector<std::string> FittedLines(const std::vector<std::string>& forms, int width, int height) {
  if (height <= 0 || forms.empty()) return {};
  for (const std::string& form : forms) {
    std::vector<std::string> lines = WrapText(form, width, height + 1);
    if (lines.size() <= static_cast<std::size_t>(height)) return lines;
  }
  return WrapText(forms.back(), width, height);
}

}  // namespace

std::string TooSmallNote(int width, int height, const BreakKeeper* keeper, std::string_view device) {
  const ScreenSize least = kScreenLayouts.front().size;
  return With("koredit needs a " + std::string(device) + " of " + SizeText(least.cols, least.rows) +
                  "; this one is " + SizeText(width, height) + ". Make it larger, or press Ctrl+C to quit.",
              Outlook(keeper));
}

std::vector<std::string> TooSmallNoteLines(int width, int height, const BreakKeeper* keeper,
                                           std::string_view device) {
  const ScreenSize least = kScreenLayouts.front().size;
  const std::string needs = ShortSizeText(least.cols, least.rows);
  const std::string window = ShortSizeText(width, height);
  const std::string outlook = Outlook(keeper);
  const std::string shorter[] = {
      "koredit needs " + needs + "; this is " + window + ". Make it larger, or press Ctrl+C to quit.",
      "Needs " + needs + "; this is " + window + ". Ctrl+C quits.",
      "Needs " + needs + ". Ctrl+C quits.",
  };
  const std::string fullest = TooSmallNote(width, height, nullptr, device);
  std::vector<std::string> forms{With(fullest, outlook)};
  for (const std::string& form : shorter) forms.push_back(With(form, outlook));
  if (!outlook.empty()) {
    forms.push_back(fullest);
    for (const std::string& form : shorter) forms.push_back(form);
  }
  return FittedLines(forms, width, height);
}

std::string BreakNote(std::string_view kept) {
  return "*Break* " + std::string(kept) + " " + kReturnToSystem;
}

std::vector<std::string> BreakNoteLines(std::string_view kept, int width, int height) {
  const std::string shortest = std::string(kept) + " Hit any key.";
  const std::vector<std::string> forms{BreakNote(kept), std::string(kept) + " " + kReturnToSystem, shortest};
  if (height < 3 || WrapText(shortest, width, height + 1).size() <= static_cast<std::size_t>(height))
    return FittedLines(forms, width, height);
  // Where the work went cut short (a long path seldom fits a small window),
  // and the key on a row of its own, so that the note still says what next.
  std::vector<std::string> lines = WrapText(kept, width, height - 1);
  lines.push_back(WrapText("Hit any key.", width, 1).front());
  return lines;
}

void EndRunAtNote(BreakKeeper* keeper, const std::function<void(const std::string& kept)>& showUntilKey) {
  const std::string kept = keeper != nullptr ? keeper->KeepForBreak() : std::string();
  // The terminal closing while the note waits ends the run as a hang-up,
  // which still says it was a break, as the break's screen does.
  try {
    if (!kept.empty()) showUntilKey(kept);
  } catch (ProgramExit& end) {
    if (end.terminalClosed) end.message = "*Break*";
    throw;
  }
  throw ProgramExit{kExitFailure, "*Break*"};
}

}  // namespace koredit
