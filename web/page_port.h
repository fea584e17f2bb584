// The page's side of the program: every call between the WebAssembly module
// and the page's script (page.js, whose koreditPage object answers them), in
// one place. The program calls the page; the page never calls the program,
// so that a wait of Asyncify is never entered twice. The calls marked async
// suspend the program (Asyncify) until the page's promise settles.
//
//   Call                      Page (koreditPage.)     What it does
//   PageOpenFolder      async openFolder()            waits until a folder is open: ?opfs=NAME's
//                                                     folder of the origin-private file system, or
//                                                     one the player picks (the folder picker, else
//                                                     a file input); gives its name
//   PageFileCount             fileCount()             the folder's files, read whole when it opened
//   PageFileName/Bytes        fileName(i)             ... the name and the bytes of file i
//                             fileBytes(i)
//   PageHelpText              helpText()              the help text served beside the page
//   PageFolderInUse           folderInUse()           another tab has the folder open
//   PageWindowCells           windowCells()           the rows and columns of cells that fit the
//                                                     window at the least font size, at most 25 x 80;
//                                                     the grid takes that size
//   PageDrawCells             drawCells(row, col,     a run of cells of one row, from 0: each cell a
//                               cells)                code point << 8 | the PC colour attribute
//   PageSetCursor             setCursor(row, col,     the text cursor: 0 hidden, 1 underline, 2 block
//                               look)
//   PageBell                  bell()                  the tone
//   PageNextEvent       async nextEvent(timeoutMs)    the next input, or none once timeoutMs have
//                                                     passed (a negative timeout waits for ever)
//   PageTakeEvent             takeEvent()             the next input already there, or none
//   PageEventText             eventText()             the text of the paste last given
//   PageFlushInput            flushInput()            the input not yet taken dropped
//   PageSetMouseReporting     setMouse(on)            mouse events sent, or not
//   PageSetUnsaved            setUnsaved(on)          whether leaving the page now would end the run
//                                                     with work not saved (the page then asks first)
//   PageWriteBack       async writeBack(name, bytes)  a file of the open folder put whole: 0 done,
//                                                     1 refused (no permission), 2 failed, 3 no room
//   PageRemove          async remove(name)            a name of the folder removed: the same answers
//   PageOfferDownload         offerDownload(name,     a file the player may keep where they like,
//                               bytes)                offered as a download
//   PageChooseFile      async chooseFile(mostBytes)   a file the player picks for the program to
//                             chosen()                read (L), or a file of the folder the page
//                                                     offers with it, or none; then its name and
//                                                     bytes
//   PageEnded                 ended()                 the program is over; what it printed says how
//
// An input event is eight numbers, the first its kind: a key as the Windows
// console reports it (terminal/console_input.h's record: key down, virtual
// key, scan code, the UTF-16 unit typed, the control-key state, the repeat
// count), so that the keys map to the program's codes by the same code as
// there; the mouse likewise (the cell's column and row from 0, buttons with
// the wheel's turn in the high word, control keys, flags); a change of the
// window's size; text pasted (its text then from PageEventText); or the
// page being left (closed, reloaded or gone to another address), which ends
// the run as a hang-up ends it on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace koredit::page {

enum class EventKind : std::int32_t { kNone = 0, kKey = 1, kMouse = 2, kResize = 3, kPaste = 4, kLeaving = 5 };

struct PageEvent {
  EventKind kind = EventKind::kNone;
  std::int32_t fields[7] = {};
};

// What the page made of a write-back.
enum class WriteBackResult : std::int32_t { kDone = 0, kRefused = 1, kFailed = 2, kNoSpace = 3 };

std::string PageOpenFolder();
int PageFileCount();
std::string PageFileName(int index);
std::string PageFileBytes(int index);
std::string PageHelpText();
bool PageFolderInUse();

struct WindowCells {
  int rows = 0;
  int cols = 0;
};
WindowCells PageWindowCells();

// cells: count cells from row, col (from 0).
void PageDrawCells(int row, int col, const std::uint32_t* cells, std::size_t count);
void PageSetCursor(int row, int col, int look);
void PageBell();

PageEvent PageNextEvent(int timeoutMs);
PageEvent PageTakeEvent();
std::string PageEventText();
void PageFlushInput();
void PageSetMouseReporting(bool on);
void PageSetUnsaved(bool unsaved);

WriteBackResult PageWriteBack(const std::string& name, std::string_view bytes);
WriteBackResult PageRemove(const std::string& name);

void PageOfferDownload(const std::string& name, std::string_view bytes);

enum class ChosenKind : std::int32_t {
  kNone = 0,      // given up
  kPicked = 1,    // a file of the player's: its name and bytes
  kTooLarge = 2,  // a file of the player's over mostBytes: its name, not read
  kFailed = 3,    // a file of the player's that could not be read: its name
  kInFolder = 4,  // a file of the open folder, by its name
};
struct ChosenFile {
  ChosenKind kind = ChosenKind::kNone;
  std::string name;
  std::string bytes;
};
ChosenFile PageChooseFile(std::size_t mostBytes);

void PageEnded();

}  // namespace koredit::page
