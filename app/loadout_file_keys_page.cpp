// L's file and W's in the browser: L loads a file the player picks with the
// page's file picker (where the page also offers the slot changes it kept
// in the folder when it was last left), and the file W wrote is offered as
// a download too, to keep wherever the player likes.
#include "app/loadout_file_keys.h"

#include <cerrno>

#include "web/page_port.h"

namespace koredit {

std::optional<LoadoutFileChoice> ChooseLoadoutFile(Console&, const ProgramTables&, int) {
  const page::ChosenFile chosen = page::PageChooseFile(kLoadoutFileMostBytes);
  LoadoutFileChoice choice{chosen.name, {}};
  switch (chosen.kind) {
    case page::ChosenKind::kNone: return std::nullopt;
    case page::ChosenKind::kInFolder: choice.read = ReadNamedFile(chosen.name, chosen.name, kLoadoutFileMostBytes); break;
    case page::ChosenKind::kPicked: choice.read = FileReadReport{FileRead::kRead, chosen.bytes, std::nullopt}; break;
    case page::ChosenKind::kTooLarge: choice.read.outcome = FileRead::kTooLarge; break;
    case page::ChosenKind::kFailed: choice.read.failure = FileError(EIO, chosen.name); break;
  }
  return choice;
}

void OfferWrittenLoadoutFile(const std::string& name, std::string_view text) { page::PageOfferDownload(name, text); }

}  // namespace koredit
