// The words of the few texts that name what a run of koredit is run from,
// which the page in a browser words as its own: what the key that ends a
// run returns to (the system, or the page), how kept slot changes are
// applied (koredit --import on a command line, L in the page, which has
// none), and what the screen needs room in (a terminal or console, or the
// page's window). Every other text is the same on every system.
#pragma once

#include <string>

namespace koredit {

#ifdef __EMSCRIPTEN__
inline constexpr char kReturnToSystem[] = "Hit any key to return to the page";
inline constexpr char kScreenRoom[] = "window";
inline std::string HowToApply(const std::string& keptName) { return "load " + keptName + " with L"; }
#else
inline constexpr char kReturnToSystem[] = "Hit any key to return to system";
inline constexpr char kScreenRoom[] = "terminal";
inline std::string HowToApply(const std::string& keptName) { return "koredit --import " + keptName; }
#endif

}  // namespace koredit
