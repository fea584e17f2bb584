// The calls of page_port.h, each the page's koreditPage function of the same
// meaning; the bodies are JavaScript, run by the page.
#include "web/page_port.h"

#include <emscripten.h>

#include <vector>

namespace {

// clang-format off
EM_ASYNC_JS(void, JsOpenFolder, (), { await koreditPage.openFolder(); });

EM_JS(int, JsFileCount, (), { return koreditPage.fileCount(); });

// The folder's name (index -1) or a file's, copied to out when size has room
// for it and its zero byte; its length in UTF-8.
EM_JS(int, JsCopyName, (int index, char* out, int size), {
  const name = index < 0 ? koreditPage.folderName() : koreditPage.fileName(index);
  const length = lengthBytesUTF8(name);
  if (size > length) stringToUTF8(name, out, size);
  return length;
});

EM_JS(int, JsFileSize, (int index), { return koreditPage.fileBytes(index).length; });

EM_JS(void, JsFileBytes, (int index, std::uint8_t* out), { HEAPU8.set(koreditPage.fileBytes(index), out); });

EM_JS(void, JsWindowCells, (int* rows, int* cols), {
  const cells = koreditPage.windowCells();
  HEAP32[rows >> 2] = cells.rows;
  HEAP32[cols >> 2] = cells.cols;
});

EM_JS(void, JsDrawCells, (int row, int col, const std::uint32_t* cells, std::size_t count), {
  koreditPage.drawCells(row, col, HEAPU32.subarray(cells >> 2, (cells >> 2) + count));
});

EM_JS(void, JsSetCursor, (int row, int col, int look), { koreditPage.setCursor(row, col, look); });

EM_JS(void, JsBell, (), { koreditPage.bell(); });

EM_ASYNC_JS(int, JsNextEvent, (int timeoutMs, std::int32_t* fields), {
  const event = await koreditPage.nextEvent(timeoutMs);
  if (!event) return 0;
  for (let i = 0; i < 7; i++) HEAP32[(fields >> 2) + i] = event.fields[i] | 0;
  return event.kind;
});

EM_ASYNC_JS(int, JsWriteBack, (const char* name, const std::uint8_t* bytes, std::size_t size), {
  return await koreditPage.writeBack(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

EM_ASYNC_JS(int, JsRemove, (const char* name), { return await koreditPage.remove(UTF8ToString(name)); });

EM_JS(void, JsEnded, (int status, const char* text), { koreditPage.ended(status, UTF8ToString(text)); });
// clang-format on

std::string Name(int index) {
  std::vector<char> name(static_cast<std::size_t>(JsCopyName(index, nullptr, 0)) + 1);
  JsCopyName(index, name.data(), static_cast<int>(name.size()));
  return name.data();
}

}  // namespace

namespace koredit::page {

std::string PageOpenFolder() {
  JsOpenFolder();
  return Name(-1);
}

int PageFileCount() { return JsFileCount(); }
std::string PageFileName(int index) { return Name(index); }

std::string PageFileBytes(int index) {
  std::string bytes(static_cast<std::size_t>(JsFileSize(index)), '\0');
  if (!bytes.empty()) JsFileBytes(index, reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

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
  event.kind = static_cast<EventKind>(JsNextEvent(timeoutMs, event.fields));
  return event;
}

WriteBackResult PageWriteBack(const std::string& name, std::string_view bytes) {
  return static_cast<WriteBackResult>(
      JsWriteBack(name.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

WriteBackResult PageRemove(const std::string& name) { return static_cast<WriteBackResult>(JsRemove(name.c_str())); }

void PageEnded(int status, const std::string& text) { JsEnded(status, text.c_str()); }

}  // namespace koredit::page
