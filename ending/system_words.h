// The words of the few texts that name what a run of koredit is run from,
// which the page in a browser words as its own: what the key that ends a
// run returns to (the system, or the page), how kept edits are applied
// (koredit --import on a command line, L in the page, which has none) and
// so what the note at start offers for them, and what the screen needs room
// in (a terminal or console, or the page's window). Every other text is the
// same on every system.
#pragma once

#include <string>

namespace koredit {

#ifdef __EMSCRIPTEN__
inline constexpr char kReturnToSystem[] = "Hit any key to return to the page";
inline constexpr char kScreenRoom[] = "window";
#else
inline constexpr char kReturnToSystem[] = "Hit any key to return to system";
inline constexpr char kScreenRoom[] = "terminal";
#endif

// How the file of kept edits keptPath is applied: the command koredit
// --import with its arguments (the file and the game folder, as a shell
// takes them), or in the page, which has no command line, L.
inline std::string HowToApply(const std::string& keptPath, const std::string& importArguments) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(importArguments);
  return "load " + keptPath + " with L";
#else
  static_cast<void>(keptPath);
  return "koredit --import " + importArguments;
#endif
}

// What the note at start offers for kept edits: L (lLoads, "L loads them")
// or the command, howToApply; in the page, where that is L itself, the one.
inline std::string OfferOfKept(const std::string& lLoads, const std::string& howToApply) {
#ifdef __EMSCRIPTEN__
  static_cast<void>(lLoads);
  return howToApply;
#else
  return lLoads + ", or: " + howToApply;
#endif
}

}  // namespace koredit
