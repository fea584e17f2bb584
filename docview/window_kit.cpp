#include "docview/window_kit.h"

#include <algorithm>

#include "tui/keyboard.h"
#include "tui/mouse.h"
#include "tui/shown_parts.h"

namespace koredit {
namespace {

constexpr int kMaxColumn = 80;
constexpr int kMaxRow = 43;  // the kit takes rows of a 43-line screen; cells off ours are clipped
constexpr int kMaxFrame = 8;

constexpr std::uint8_t kArrowUp = 24;
constexpr std::uint8_t kArrowDown = 25;
constexpr std::uint8_t kTrack = 177;
constexpr std::uint8_t kThumb = 219;

struct FrameChars {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// Styles 1 to 8; 0 is no frame.
constexpr std::array<FrameChars, kMaxFrame + 1> kFrames{{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {218, 191, 192, 217, 196, 179},  // single line
    {201, 187, 200, 188, 205, 186},  // double line
    {213, 184, 212, 190, 205, 179},  // double across, single down
    {214, 183, 211, 189, 196, 186},  // single across, double down
    {219, 219, 219, 219, 219, 219},  // solid
    {176, 176, 176, 176, 176, 176},  // light shade
    {177, 177, 177, 177, 177, 177},  // medium shade
    {178, 178, 178, 178, 178, 178},  // dark shade
}};

struct Rect {
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

Rect Outer(const WkWindow& w) { return Rect{w.left, w.top, w.right, w.bottom}; }

// Without a frame the whole rectangle is the text area.
Rect TextArea(const WkWindow& w) {
  if (w.frame == 0) return Outer(w);
  return Rect{w.left + 1, w.top + 1, w.right - 1, w.bottom - 1};
}

bool ValidNumber(int window) { return window >= 1 && window <= kWindowCount; }

void FillRect(Screen& screen, const Rect& r, Cell cell) {
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) PutCell(screen, row, col, cell);
}

void DrawFrame(Screen& screen, const WkWindow& w) {
  const FrameChars& f = kFrames[static_cast<std::size_t>(w.frame)];
  const auto put = [&](int row, int col, std::uint8_t ch) { PutCell(screen, row, col, Cell{ch, w.colour}); };
  for (int col = w.left + 1; col < w.right; ++col) {
    put(w.top, col, f.horizontal);
    put(w.bottom, col, f.horizontal);
  }
  for (int row = w.top + 1; row < w.bottom; ++row) {
    put(row, w.left, f.vertical);
    put(row, w.right, f.vertical);
  }
  put(w.top, w.left, f.topLeft);
  put(w.top, w.right, f.topRight);
  put(w.bottom, w.left, f.bottomLeft);
  put(w.bottom, w.right, f.bottomRight);
}

// The title stands centred in the top border, cut to fit between the corners.
void DrawTitle(Screen& screen, const WkWindow& w, std::string_view title) {
  const int room = w.right - w.left - 1;
  if (title.empty() || room <= 0) return;
  if (static_cast<int>(title.size()) > room) title = title.substr(0, static_cast<std::size_t>(room));
  const int start = w.left + 1 + (room - static_cast<int>(title.size())) / 2;
  for (std::size_t i = 0; i < title.size(); ++i)
    PutCell(screen, w.top, start + static_cast<int>(i), Cell{static_cast<std::uint8_t>(title[i]), w.colour});
}

// --- the view-only list ---

struct ListView {
  Rect area;
  std::uint8_t colour;
  std::uint8_t barColour;
  int last;     // the last entry's index
  int top = 0;  // first entry shown; always a multiple of the height
  int current = 0;
};

void DrawPage(Screen& screen, const ListView& v, const std::vector<std::string>& table) {
  FillRect(screen, v.area, Cell{' ', v.colour});
  const int width = v.area.Width();
  for (int r = 0; r < v.area.Height(); ++r) {
    const int entry = v.top + r;
    if (entry > v.last) break;
    const std::string& text = table[static_cast<std::size_t>(entry)];
    const int shown = std::min(width, static_cast<int>(text.size()));
    for (int i = 0; i < shown; ++i)
      PutCell(screen, v.area.top + r, v.area.left + i, Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), v.colour});
  }
}

// The bar needs its two arrows and at least one track row.
void DrawScrollBar(Screen& screen, const ListView& v) {
  const int h = v.area.Height();
  if (h < 4) return;
  const int col = v.area.right;
  const std::uint8_t arrows = static_cast<std::uint8_t>(v.barColour << 4);  // black on the bar colour
  const std::uint8_t track = v.barColour;                                   // the bar colour on black
  PutCell(screen, v.area.top + 1, col, Cell{kArrowUp, arrows});
  for (int row = v.area.top + 2; row <= v.area.bottom - 2; ++row) PutCell(screen, row, col, Cell{kTrack, track});
  PutCell(screen, v.area.bottom - 1, col, Cell{kArrowDown, arrows});
  // The thumb goes over the track's rows, from the first at entry 0 to the
  // last at the last entry; a list of one entry has nowhere to move, so its
  // thumb stays on the first.
  const int offset = v.last == 0 ? 2 : 2 + v.current * (h - 5) / v.last;
  PutCell(screen, v.area.top + offset, col, Cell{kThumb, track});
}

// Pages start at multiples of the height, so the page holding current is
// found by whole steps of the height.
void BringCurrentIntoPage(ListView& v) {
  const int h = v.area.Height();
  while (v.current < v.top) v.top -= h;
  while (v.current > v.top + h - 1) v.top += h;
}

// The page holding current in a text area of another height.
void FitIntoArea(ListView& v, const Rect& area) {
  v.area = area;
  v.top = v.current - v.current % area.Height();
}

// Pressing and then releasing the left button over this cell ends the list.
bool OnCloseCell(const InputEvent& e, const WkWindow& w) { return e.row == w.top && e.col == w.left; }

}  // namespace

void WkInit(WindowKit& kit) { kit.windows.fill(WkWindow{}); }

bool WkOpenWindow(Screen& screen, WindowKit& kit, int left, int top, int right, int bottom, int frame, int colour,
                  std::string_view title, std::span<std::uint16_t> saveArea, int window) {
  const bool columnsOk = left >= 1 && right <= kMaxColumn && left <= right;
  const bool rowsOk = top >= 1 && bottom <= kMaxRow && top <= bottom;
  const bool styleOk = frame >= 0 && frame <= kMaxFrame && colour >= 0 && colour <= 255;
  const bool numberOk = ValidNumber(window) && !kit.windows[static_cast<std::size_t>(window)].open;
  if (!columnsOk || !rowsOk || !styleOk || !numberOk) return false;
  const std::size_t cells = static_cast<std::size_t>((right - left + 1) * (bottom - top + 1));
  if (saveArea.size() < cells) return false;

  WkWindow& w = kit.windows[static_cast<std::size_t>(window)];
  w = WkWindow{true, left, top, right, bottom, frame, static_cast<std::uint8_t>(colour), saveArea.first(cells)};

  std::size_t i = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const Cell c = ReadCell(screen, row, col);
      w.saveArea[i++] = static_cast<std::uint16_t>(c.ch | (c.attr << 8));
    }
  }

  FillRect(screen, Outer(w), Cell{' ', w.colour});
  if (w.frame != 0) {
    DrawFrame(screen, w);
    DrawTitle(screen, w, title);
  }
  return true;
}

bool WkViewList(Console& console, WindowKit& kit, int window, int current, int barColour, int count,
                const std::vector<std::string>& table) {
  if (!ValidNumber(window) || !kit.windows[static_cast<std::size_t>(window)].open) return false;
  const WkWindow& w = kit.windows[static_cast<std::size_t>(window)];
  const Rect area = TextArea(w);
  const bool countOk = count >= 1 && static_cast<std::size_t>(count) <= table.size();
  if (!countOk || barColour < 0 || barColour > 15 || area.Width() < 1 || area.Height() < 1) return false;

  ListView v{area, w.colour, static_cast<std::uint8_t>(barColour), count - 1};
  v.current = std::clamp(current, 0, v.last);
  Screen& screen = console.screen;

  BringCurrentIntoPage(v);
  DrawPage(screen, v, table);
  DrawScrollBar(screen, v);
  // A change of size may have opened the window again with another height.
  const ShownPart shown(console, [&](Screen& s) {
    FitIntoArea(v, TextArea(w));
    DrawPage(s, v, table);
    DrawScrollBar(s, v);
  });

  MouseReporting mouse(console);
  bool pressedOnCloseCell = false;
  for (;;) {
    const InputEvent e = WaitInput(console, EscBurst::kTwoKeys);
    if (e.kind == InputKind::MousePress) {
      pressedOnCloseCell = OnCloseCell(e, w);
      continue;
    }
    if (e.kind == InputKind::MouseRelease) {
      const bool clicked = pressedOnCloseCell && OnCloseCell(e, w);
      pressedOnCloseCell = false;
      if (clicked) break;
      continue;
    }
    // The wheel pages as PgUp and PgDn do.
    KeyCode k = e.key;
    if (e.kind == InputKind::WheelUp) {
      k = key::kPgUp;
    } else if (e.kind == InputKind::WheelDown) {
      k = key::kPgDn;
    } else if (e.kind != InputKind::Key) {
      continue;
    }
    if (k == key::kEsc) break;

    const int h = v.area.Height();
    switch (k) {
      case key::kHome: v.current = 0; break;
      case key::kEnd: v.current = v.last; break;
      case key::kPgDn: v.current += h; break;
      case key::kPgUp: v.current -= h; break;
      default: continue;  // Up, Down, Enter and the rest do nothing
    }
    v.current = std::clamp(v.current, 0, v.last);
    BringCurrentIntoPage(v);
    DrawPage(screen, v, table);
    DrawScrollBar(screen, v);
  }
  return true;
}

void WkCloseWindow(Screen& screen, WindowKit& kit, int window) {
  if (!ValidNumber(window)) return;
  WkWindow& w = kit.windows[static_cast<std::size_t>(window)];
  if (!w.open) return;
  std::size_t i = 0;
  for (int row = w.top; row <= w.bottom; ++row) {
    for (int col = w.left; col <= w.right; ++col) {
      const std::uint16_t entry = w.saveArea[i++];
      PutCell(screen, row, col, Cell{static_cast<std::uint8_t>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8)});
    }
  }
  w = WkWindow{};
}

}  // namespace koredit
