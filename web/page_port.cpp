// The calls of page_port.h, each the page's koreditPage function of the same
// meaning; the bodies are JavaScript, run by the page.
#include "web/page_port.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// What a text or the bytes of a file come from, for JsData.
enum class Data : int { kFolderName, kFileName, kFileBytes, kHelpText, kEventText, kChosenName, kChosenBytes };

// clang-format off
EM_ASYNC_JS(void, JsOpenFolder, (), { await koreditPage.openFolder(); });

EM_JS(int, JsFileCount, (), { return koreditPage.fileCount(); });

// The bytes of what names (a text as UTF-8), copied into memory the
// program frees; their count in *size.
EM_JS(std::uint8_t*, JsData, (int what, int index, int* size), {
  const page = koreditPage;
  const utf8 = (text) => new TextEncoder().encode(text);
  const bytes = [() => utf8(page.folderName()), () => utf8(page.fileName(index)), () => page.fileBytes(index),
                 () => page.helpText(), () => utf8(page.eventText()), () => utf8(page.chosen().name),
                 () => page.chosen().bytes][what]();
  const at = _malloc(Math.max(bytes.length, 1));
  HEAPU8.set(bytes, at);
  HEAP32[size >> 2] = bytes.length;
  return at;
});

EM_JS(int, JsFolderInUse, (), { return koreditPage.folderInUse() ? 1 : 0; });

// HEAP32 counts in 32-bit units, so a byte address is shifted right by 2: address 4096 is element
// 1024.
EM_JS(void, JsWindowCells, (int* rows, int* cols), {
  const cells = koreditPage.windowCells();
  HEAP32[rows >> 2] = cells.rows;
  HEAP32[cols >> 2] = cells.cols;
});

// subarray gives a view of the program's memory, not a copy, so the page has to use or copy the
// cells before it returns. For 80 cells at address 4096 the view runs from element 1024 up to, but
// not including, 1104.
EM_JS(void, JsDrawCells, (int row, int col, const std::uint32_t* cells, std::size_t count), {
  koreditPage.drawCells(row, col, HEAPU32.subarray(cells >> 2, (cells >> 2) + count));
});

EM_JS(void, JsSetCursor, (int row, int col, int look), { koreditPage.setCursor(row, col, look); });

EM_JS(void, JsBell, (), { koreditPage.bell(); });

// Without an event it returns 0, the value of kNone, and leaves fields as the caller set them. The
// loop's 7 has to match the length of PageEvent::fields, and "| 0" makes each value a 32-bit
// integer, an undefined one becoming 0. fields is written only after the wait, so it has to stay
// valid while the program is suspended.
EM_ASYNC_JS(int, JsNextEvent, (int timeoutMs, std::int32_t* fields), {
  const event = await koreditPage.nextEvent(timeoutMs);
  if (!event) return 0;
  for (let i = 0; i < 7; i++) HEAP32[(fields >> 2) + i] = event.fields[i] | 0;
  return event.kind;
});

// Fills fields in the same layout as JsNextEvent but never suspends, so it can be called where a
// wait is not wanted.
EM_JS(int, JsTakeEvent, (std::int32_t* fields), {
  const event = koreditPage.takeEvent();
  if (!event) return 0;
  for (let i = 0; i < 7; i++) HEAP32[(fields >> 2) + i] = event.fields[i] | 0;
  return event.kind;
});

EM_JS(void, JsFlushInput, (), { koreditPage.flushInput(); });

EM_JS(void, JsSetMouse, (int on), { koreditPage.setMouse(on !== 0); });

EM_JS(void, JsSetUnsaved, (int unsaved), { koreditPage.setUnsaved(unsaved !== 0); });

// slice copies the bytes before the wait begins, so the page works on its own copy whatever
// happens to the program's memory meanwhile. The name is read up to its zero byte.
EM_ASYNC_JS(int, JsWriteBack, (const char* name, const std::uint8_t* bytes, std::size_t size), {
  return await koreditPage.writeBack(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

EM_ASYNC_JS(int, JsRemove, (const char* name), { return await koreditPage.remove(UTF8ToString(name)); });

// The copy made by slice lets the page keep the bytes after this call has returned and the program
// has reused the memory.
EM_JS(void, JsOfferDownload, (const char* name, const std::uint8_t* bytes, std::size_t size), {
  koreditPage.offerDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

// The limit travels as a double, JavaScript's own number type, because an int would turn a size of
// 2^31 or more negative.
EM_ASYNC_JS(int, JsChooseFile, (double mostBytes), { return await koreditPage.chooseFile(mostBytes); });

EM_JS(void, JsEnded, (), { koreditPage.ended(); });
// clang-format on

std::string DataOf(Data what, int index = 0) {
  int size = 0;
  std::uint8_t* bytes = JsData(static_cast<int>(what), index, &size);
  // The length is given explicitly, so zero bytes inside a file's content are kept. The string
  // takes its own copy, after which the buffer JsData allocated is freed here; JsData allocates at
  // least one byte even for empty data.
  std::string data(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  std::free(bytes);
  return data;
}

// fields is taken by reference for a reason: the callers pass the event and the call that fills it
// as arguments of one expression, whose order is not fixed. The copy is made in the body, when the
// fields are already filled; a parameter taken by value could be copied while they are still zero.
koredit::page::PageEvent EventOf(int kind, const koredit::page::PageEvent& fields) {
  koredit::page::PageEvent event = fields;
  event.kind = static_cast<koredit::page::EventKind>(kind);
  return event;
}

}  // namespace

namespace koredit::page {

std::string PageOpenFolder() {
  JsOpenFolder();
  return DataOf(Data::kFolderName);
}

int PageFileCount() { return JsFileCount(); }
std::string PageFileName(int index) { return DataOf(Data::kFileName, index); }
std::string PageFileBytes(int index) { return DataOf(Data::kFileBytes, index); }
std::string PageHelpText() { return DataOf(Data::kHelpText); }
bool PageFolderInUse() { return JsFolderInUse() != 0; }

WindowCells PageWindowCells() {
  WindowCells cells;
  JsWindowCells(&cells.rows, &cells.cols);
  return cells;
}

void PageDrawCells(int row, int col, const std::uint32_t* cells, std::size_t count) { JsDrawCells(row, col, cells, count); }
void PageSetCursor(int row, int col, int look) { JsSetCursor(row, col, look); }
void PageBell() { JsBell(); }

PageEvent PageNextEvent(int timeoutMs) {
  PageEvent event;
  return EventOf(JsNextEvent(timeoutMs, event.fields), event);
}

PageEvent PageTakeEvent() {
  PageEvent event;
  return EventOf(JsTakeEvent(event.fields), event);
}

// The page is asked for the text separately from the event, so it should be fetched before a later
// paste is taken.
std::string PageEventText() { return DataOf(Data::kEventText); }
void PageFlushInput() { JsFlushInput(); }
void PageSetMouseReporting(bool on) { JsSetMouse(on ? 1 : 0); }
void PageSetUnsaved(bool unsaved) { JsSetUnsaved(unsaved ? 1 : 0); }

WriteBackResult PageWriteBack(const std::string& name, std::string_view bytes) {
  return static_cast<WriteBackResult>(
      JsWriteBack(name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

WriteBackResult PageRemove(const std::string& name) { return static_cast<WriteBackResult>(JsRemove(name.c_str())); }

void PageOfferDownload(const std::string& name, std::string_view bytes) {
  JsOfferDownload(name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

ChosenFile PageChooseFile(std::size_t mostBytes) {
  ChosenFile chosen;
  chosen.kind = static_cast<ChosenKind>(JsChooseFile(static_cast<double>(mostBytes)));
  // When nothing was chosen the page is not asked for a name, and both strings stay empty.
  if (chosen.kind == ChosenKind::kNone) return chosen;
  chosen.name = DataOf(Data::kChosenName);
  // Only a picked file has its bytes fetched. For kTooLarge, kFailed and kInFolder the name is set
  // and bytes stays empty, so callers have to look at kind before taking empty bytes for an empty
  // file.
  if (chosen.kind == ChosenKind::kPicked) chosen.bytes = DataOf(Data::kChosenBytes);
  return chosen;
}

void PageEnded() { JsEnded(); }

}  // namespace koredit::page
