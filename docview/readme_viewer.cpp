#include "docview/readme_viewer.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "base/text.h"
#include "fileio/file.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/system_calls.h"
#include "tui/colours.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

constexpr std::size_t kTabStop = 8;
constexpr char kEndOfText = 26;  // Ctrl+Z

// The window: number 1 where the screen layout puts it, no frame, the normal
// colours.
constexpr int kWindowNumber = 1;
constexpr int kNoFrame = 0;
constexpr int kBarColour = 3;
constexpr auto kWidth = static_cast<std::size_t>(kReadmeLineWidth);

// The line with its tabs widened, up to the window's width.
std::string ShownLine(std::string_view line) {
  std::string out;
  out.reserve(std::min(line.size(), kWidth));
  for (std::size_t i = 0; i < line.size() && out.size() < kWidth; ++i) {
    if (line[i] == '\t') {
      out.append(kTabStop - out.size() % kTabStop, ' ');
    } else {
      out.push_back(line[i]);
    }
  }
  if (out.size() > kWidth) out.resize(kWidth);
  return out;
}

// At most kReadmeMostBytes of the file at path, and whether it goes on
// past them. Throws FileError.
std::string ReadStartOfFile(const std::string& path, bool& more) {
  const File file = OpenFile(AT_FDCWD, path, O_RDONLY, path);
  if (!file.IsOpen()) throw FileError(errno, path);
  const FileStatus st = StatRegularFile(file);
  // One byte beyond the limit tells a longer file from one of exactly that size.
  const std::size_t wanted = kReadmeMostBytes + 1;
  std::string data(std::min<std::size_t>(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536, wanted), '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == data.size()) {
      if (done == wanted) break;
      data.resize(std::min(wanted, 2 * done));
    }
    const ssize_t n = sys::Read(file.fd(), data.data() + done, data.size() - done, path);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(errno, path);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  more = data.size() > kReadmeMostBytes;
  if (more) data.resize(kReadmeMostBytes);
  return data;
}

// The folder's file, or the fallback when the folder has none.
// The file read, and its name as found (the fallback's own name).
std::string ReadHelpText(const std::string& path, const std::string& fallback, bool& more, std::string& shown) {
  try {
    shown = BaseName(path);
    return ReadStartOfFile(path, more);
  } catch (const FileError& e) {
    if (e.error != ENOENT || fallback.empty()) throw;
    try {
      shown = BaseName(fallback);
      return ReadStartOfFile(fallback, more);
    } catch (const FileError& f) {
      if (f.error == ENOENT) throw e;
      throw;
    }
  }
}

void ShowLines(Console& console, ReadmeTables& tables, std::vector<std::string> read) {
  Screen& screen = console.screen;
  // Entries beyond this viewing's count keep what an earlier viewing left:
  // the count passed to the list keeps them out of sight.
  if (tables.lines.size() < read.size() + 1) tables.lines.resize(read.size() + 1);
  std::move(read.begin(), read.end(), tables.lines.begin() + 1);
  const auto count = static_cast<int>(read.size() + 1);
  read = {};

  // The window where the screen's layout puts it; after a change of size it
  // opens again there on a cleared screen, and the list follows it.
  const auto open = [&tables](Screen& s) {
    const CellRect& window = LayoutOf(s).viewer.window;
    WkOpenWindow(s, tables.kit, window.left, window.top, window.right, window.bottom, kNoFrame,
                 colour::kViewerWindow, "", tables.saveArea, kWindowNumber);
  };
  open(screen);
  const ShownPart shown(console, [&](Screen& s) {
    WkCloseWindow(s, tables.kit, kWindowNumber);
    ClearScreen(s);
    open(s);
  });
  WkViewList(console, tables.kit, kWindowNumber, 0, kBarColour, count, tables.lines);
  WkCloseWindow(screen, tables.kit, kWindowNumber);
}

}  // namespace

void CreateReadmeTables(ReadmeTables& tables) {
  tables.lines.assign(kReadmeTableSize, std::string{});
  tables.saveArea.fill(0);
}

std::string ReadmeCutNote(const std::string& name) {
  return "(" + PrintableName(name) + " is longer; the rest is not shown)";
}

std::vector<std::string> SplitReadmeLines(std::string_view bytes, bool more, const std::string& name) {
  const std::size_t end = bytes.find(kEndOfText);
  if (end != std::string_view::npos) {
    bytes = bytes.substr(0, end);
    more = false;
  }
  std::vector<std::string> lines;
  while (!bytes.empty() && lines.size() < kReadmeMostLines) {
    const std::size_t lineEnd = bytes.find_first_of("\r\n");
    lines.push_back(ShownLine(bytes.substr(0, lineEnd)));
    if (lineEnd == std::string_view::npos) {
      bytes = {};
    } else {
      const bool crLf = bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n';
      bytes.remove_prefix(lineEnd + (crLf ? 2 : 1));
    }
  }
  if (more || !bytes.empty()) {
    if (lines.size() == kReadmeMostLines) lines.pop_back();
    // The note is drawn as code page 437 cells: a name outside ASCII shows
    // as its escape, never as bytes the screen would misread.
    lines.emplace_back(ReadmeCutNote(name));
  }
  return lines;
}

void ShowReadme(Console& console, ReadmeTables& tables, const std::string& path, const std::string& fallback) {
  Screen& screen = console.screen;
  ClearScreen(screen);
  try {
    bool more = false;
    std::vector<std::string> read;
    {
      std::string shown;
      const std::string bytes = ReadHelpText(path, fallback, more, shown);
      read = SplitReadmeLines(bytes, more, shown);
    }
    ShowLines(console, tables, std::move(read));
  } catch (const std::bad_alloc&) {
    // Out of memory is a failed view: the screen back, the table let go,
    // and the failure for the caller to report.
    WkCloseWindow(screen, tables.kit, kWindowNumber);
    ReadmeLines().swap(tables.lines);
    colour::Use(screen, colour::kNormal);
    throw FileError(ENOMEM, path);
  }
  colour::Use(screen, colour::kNormal);
}

}  // namespace koredit
