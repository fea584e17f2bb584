/*
 * Formats the local date through a buffer that starts empty, so a failed time conversion yields an
 * empty string.
 */
#include "base/today.h"

#include <ctime>

namespace koredit {

std::string TodaysDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
#ifdef _WIN32
  const bool known = ::localtime_s(&local, &now) == 0;
#else
  const bool known = ::localtime_r(&now, &local) != nullptr;
#endif
  if (known) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace koredit
