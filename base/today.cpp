#include "base/today.h"

#include <time.h>

#include <ctime>

namespace koredit {

std::string TodaysDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (::localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace koredit
