#include "game/game_check.h"

#include <cerrno>

#include "base/text.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"

namespace koredit {

GameFileCheck CheckGameFile(std::string_view firstBytes, std::uint64_t size, bool created) {
  GameFileCheck check;
  check.size = size;
  const std::string_view start = firstBytes.substr(0, 2);
  if (size == 0) {
    check.doubt = created ? GameFileDoubt::kCreatedEmpty : GameFileDoubt::kEmpty;
  } else if (size < kGameImageLeastSize) {
    check.doubt = GameFileDoubt::kTooShort;
  } else if (start != "MZ" && start != "ZM") {
    check.doubt = GameFileDoubt::kNotDos;
  }
  return check;
}

GameFileCheck CheckGameImage(const GameImage& image) {
  FileStatus st{};
  if (sys::Fstat(image.fd, &st, image.name) != 0) throw FileError(errno, image.name);
  char start[2] = {};
  const std::size_t got = st.st_size > 0 ? ReadAt(image.fd, start, sizeof start, 0, image.name) : 0;
  return CheckGameFile(std::string_view(start, got), static_cast<std::uint64_t>(st.st_size), image.created);
}

std::string GroupedDigits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string GameFileDoubtText(const std::string& name, const GameFileCheck& check) {
  if (check.doubt == GameFileDoubt::kNone) return {};
  return PrintableName(name) + " " + GameFileDoubtReason(check).substr(3);
}

std::string GameFileDoubtReason(const GameFileCheck& check) {
  std::string why;
  switch (check.doubt) {
    case GameFileDoubt::kNone: return {};
    case GameFileDoubt::kCreatedEmpty: why = "it is empty: koredit created it, as the folder held no game file"; break;
    case GameFileDoubt::kEmpty: why = "it is empty"; break;
    case GameFileDoubt::kTooShort:
      why = "it is " + GroupedDigits(check.size) + (check.size == 1 ? " byte" : " bytes");
      break;
    case GameFileDoubt::kNotDos: why = "it does not start as a DOS program does"; break;
  }
  return "it is not a DOS program of " + GroupedDigits(kGameImageLeastSize) + " bytes or more (" + why + ")";
}

}  // namespace koredit
