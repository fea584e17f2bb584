#include "tui/failure.h"

#include <cerrno>
#include <cstring>

#include "tui/keyboard.h"

namespace koredit {

std::string FailureText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case kErrorNotRegular:
      return "Path/File access error";
    case kErrorLockHeld:
    case EWOULDBLOCK:
    case ETXTBSY:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case kErrorShortWrite:
      return "Disk full";
    case kErrorReadBackMismatch:
      return "Device I/O error: the saved bytes did not read back";
    default:
      return std::strerror(errorNumber);
  }
}

std::string FailureMessage(const FileError& error) {
  return FailureText(error.error) + ": " + error.file;
}

namespace {

void WriteMessageAndPrompt(Console& console, const std::string& message, const char* prompt) {
  Screen& s = console.screen;
  WriteLine(s, message);
  WriteText(s, prompt);
}

}  // namespace

void EndWithFailure(Console& console, const std::string& message) {
  WriteMessageAndPrompt(console, message, "Hit any key to return to system");
  // A second break while the message waits ends the program just the same.
  for (;;) {
    console.terminal.Present(console.screen);
    const InputEvent event = console.terminal.NextInput();
    if (event.kind == InputKind::Key || event.kind == InputKind::Break) break;
  }
  throw ProgramExit{kExitFailure, message};
}

void ReportFailedSave(Console& console, const std::string& message) {
  WriteMessageAndPrompt(console, message, "Hit any key to return to the menu");
  WaitKey(console);
}

}  // namespace koredit
