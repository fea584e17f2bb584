#include "picker/picker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "tui/box.h"
#include "tui/colours.h"
#include "tui/keyboard.h"
#include "tui/keys.h"
#include "tui/line_field.h"
#include "tui/mouse.h"
#include "tui/screen_layout.h"
#include "tui/shown_parts.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

constexpr char kCornerTopLeft = '\xC9';
constexpr char kBorderTopRight = '\xCB';
constexpr char kTrackTop = '\xB8';
constexpr char kCornerBottomLeft = '\xC8';
constexpr char kBorderBottomRight = '\xCA';
constexpr char kTrackBottom = '\xBE';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';
constexpr char kTrack = '\xB3';
constexpr char kMarker = '\xEC';

constexpr const char* kHelpText = "Ctrl-Enter=Edit DB Name\xBATab=Toggle";
constexpr const char* kUnknownName = "Unknown Item";
constexpr const char* kGunMark = "{GUN - Not Sure}";
constexpr const char* kUnsureMark = "{Not Sure}";

enum class Refresh { None, Page, Leave };

// The list in its layout: rows entries a page, itemCount entries in pageCount
// pages.
struct Geometry {
  const PickerLayout* at = nullptr;
  int rows = 0;
  int itemCount = 0;
  int pageCount = 0;
};

struct Picker {
  Console& console;
  PickerState& state;
  PickerLines& lines;
  WeaponDb& db;
  Geometry g;
  bool showIndex = true;
  int cur = 1;
  int markerRow = 0;  // where the scroll marker was drawn last
};

// The quotient rounded up: its integer part plus 1 when it has a fraction.
int DivideRoundingUp(int a, int b) {
  const double q = static_cast<double>(a) / static_cast<double>(b);
  const double whole = std::trunc(q);
  return static_cast<int>(q != whole ? whole + 1 : whole);
}

Geometry OpenGeometry(const Screen& screen, const PickerState& s) {
  const PickerLayout& at = LayoutOf(screen).picker;
  const int rows = at.ListRows();
  return Geometry{&at, rows, s.itemCount, DivideRoundingUp(s.itemCount, rows)};
}

int PageOf(const Geometry& g, int index) { return DivideRoundingUp(index, g.rows); }
int FirstOnPage(const Geometry& g, int index) { return (PageOf(g, index) - 1) * g.rows + 1; }

std::string RightAligned(int number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::string LineText(const Picker& p, int idx) {
  const WeaponDbEntry& entry = p.db[static_cast<std::size_t>(idx)];
  const std::string name = FitField(entry.present != 0 ? TrimBoth(entry.name) : std::string(kUnknownName), kWeaponNameWidth);
  if (p.showIndex) return "[" + RightAligned(idx, 3) + "] " + name;
  return name + "[" + RightAligned(WeaponCodeOf(idx), 6) + "]";
}

void DrawFrame(Screen& screen, const PickerLayout& at) {
  const CellRect& f = at.frame;
  colour::Use(screen, colour::kFrame);
  const auto width = static_cast<std::size_t>(f.right - f.left);
  WriteTextAt(screen, f.top, f.left, std::string(width, kHorizontal));
  WriteTextAt(screen, f.bottom, f.left, std::string(width, kHorizontal));
  const std::string inside = std::string(1, kVertical) + std::string(width - 1, ' ') + kVertical + kTrack;
  for (int r = f.top + 1; r <= f.bottom - 1; ++r) WriteTextAt(screen, r, f.left, inside);
  WriteTextAt(screen, f.top, f.left, std::string(1, kCornerTopLeft));
  WriteTextAt(screen, f.top, f.right, std::string(1, kBorderTopRight));
  WriteTextAt(screen, f.top, at.TrackCol(), std::string(1, kTrackTop));
  WriteTextAt(screen, f.bottom, f.left, std::string(1, kCornerBottomLeft));
  WriteTextAt(screen, f.bottom, f.right, std::string(1, kBorderBottomRight));
  WriteTextAt(screen, f.bottom, at.TrackCol(), std::string(1, kTrackBottom));
}

void PageStep(Picker& p) {
  Screen& screen = p.console.screen;
  const Geometry& g = p.g;
  colour::Use(screen, colour::kFrame);

  // Rounded to the nearest row, ties to even: entry 16 of 32 sits on list row 10.
  int m = static_cast<int>(std::nearbyint(static_cast<double>(p.cur) / static_cast<double>(g.itemCount) * g.rows));
  if (m == 0) m = 1;
  WriteTextAt(screen, p.markerRow, g.at->TrackCol(), std::string(1, kTrack));
  p.markerRow = g.at->FirstListRow() + m - 1;
  WriteTextAt(screen, p.markerRow, g.at->TrackCol(), std::string(1, kMarker));

  const auto lineWidth = static_cast<std::size_t>(g.at->frame.Width() - 2);
  const int first = FirstOnPage(g, p.cur);
  for (int k = 1; k <= g.rows; ++k) {
    const int idx = first + k - 1;
    std::string& line = p.lines[static_cast<std::size_t>(k)];
    line.assign(lineWidth, ' ');
    if (idx <= g.itemCount) line = FitField(LineText(p, idx), lineWidth);
  }
}

void ShowStep(Picker& p) {
  Screen& screen = p.console.screen;
  const Geometry& g = p.g;
  const int first = FirstOnPage(g, p.cur);
  for (int k = 1; k <= g.rows; ++k) {
    colour::Use(screen, first + k - 1 == p.cur ? colour::kHighlight : colour::kListRow);
    WriteTextAt(screen, g.at->FirstListRow() + k - 1, g.at->frame.left + 1, p.lines[static_cast<std::size_t>(k)]);
  }
  colour::Use(screen, colour::kNormal);
  const CellRect& box = g.at->helpBox;
  DrawDoubleBox(screen, box.top, box.left, box.bottom, box.right);
  WriteTextAt(screen, g.at->HelpTextRow(), g.at->HelpTextCol(), kHelpText);
}

void Mark(WeaponDbEntry& entry, const char* name) {
  entry.present = -1;
  entry.name = FitField(name, kWeaponNameWidth);
}

void Rename(Picker& p) {
  Screen& screen = p.console.screen;
  WeaponDbEntry& entry = p.db[static_cast<std::size_t>(p.cur)];
  // A never-named entry holds zero characters, which the field shows as
  // blanks: it starts blank, so that what is typed is all the name holds.
  std::string text = entry.name;
  std::replace(text.begin(), text.end(), '\0', ' ');
  const auto start = [&p](Screen& s) {
    MoveCursor(s, p.g.at->renameRow, p.g.at->renameCol);
    colour::Use(s, colour::kRenameField);
  };
  start(screen);
  {
    const ShownPart field(p.console, start);
    EditLineField(p.console, text);  // Enter, Up and Down all just end the edit
  }

  const PickerLayout& at = *p.g.at;
  colour::Use(screen, colour::kNormal);
  MoveCursor(screen, at.renameRow, at.renameCol);
  ShowCursor(screen, false);
  WriteText(screen, std::string(static_cast<std::size_t>(at.renameClearWidth), ' '));

  NameWeapon(entry, text);  // leading blanks kept as typed; blank: unnamed
}

Refresh MoveTo(Picker& p, int index) {
  p.cur = index > p.g.itemCount ? p.g.itemCount : index;
  return Refresh::Page;
}

// One key's work in the list.
struct ListCommand {
  KeyCode key;
  Refresh (*act)(Picker&);
};

int PageOfHighlight(const Picker& p) { return PageOf(p.g, p.cur); }

// The keys the list acts on; any other key does nothing.
constexpr ListCommand kListCommands[] = {
    {key::kAltG,
     [](Picker& p) {
       Mark(p.db[static_cast<std::size_t>(p.cur)], kGunMark);
       return Refresh::Page;
     }},
    {key::kAltN,
     [](Picker& p) {
       Mark(p.db[static_cast<std::size_t>(p.cur)], kUnsureMark);
       return Refresh::Page;
     }},
    {key::kCtrlEnter,
     [](Picker& p) {
       Rename(p);
       return Refresh::Page;
     }},
    {key::kTab,
     [](Picker& p) {
       p.showIndex = !p.showIndex;
       return Refresh::Page;
     }},
    {key::kPgUp,
     [](Picker& p) {
       if (PageOfHighlight(p) <= 1) return Refresh::None;
       p.cur -= p.g.rows;
       return Refresh::Page;
     }},
    {key::kPgDn,
     [](Picker& p) {
       if (PageOfHighlight(p) >= p.g.pageCount) return Refresh::None;
       return MoveTo(p, p.cur + p.g.rows);
     }},
    // Left and Right jump to fixed rows of the first page; the page and the
    // marker follow them like any other move.
    {key::kLeft, [](Picker& p) { return MoveTo(p, p.g.rows / 3); }},
    {key::kRight, [](Picker& p) { return MoveTo(p, 2 * (p.g.rows / 3)); }},
    {key::kHome,
     [](Picker& p) {
       p.cur = 1;
       return Refresh::Page;
     }},
    {key::kEnd,
     [](Picker& p) {
       p.cur = p.g.itemCount;
       return Refresh::Page;
     }},
    {key::kUp,
     [](Picker& p) {
       if (p.cur <= 1) return Refresh::None;
       --p.cur;
       return Refresh::Page;
     }},
    {key::kDown,
     [](Picker& p) {
       if (p.cur >= p.g.itemCount) return Refresh::None;
       ++p.cur;
       return Refresh::Page;
     }},
    {key::kEnter,
     [](Picker& p) {
       p.state.chosen = -1;
       p.state.chosenCode = WeaponCodeOf(p.cur);
       p.state.currentIndex = static_cast<std::int16_t>(p.cur);
       return Refresh::Leave;
     }},
    {key::kEsc,
     [](Picker& p) {
       p.state.chosen = 0;
       return Refresh::Leave;
     }},
};

Refresh ActOnKey(Picker& p, KeyCode k) {
  for (const ListCommand& c : kListCommands)
    if (c.key == k) return c.act(p);
  return Refresh::None;
}

// A press on an entry row highlights that entry, as the keys that move
// there do; a press on the entry already highlighted (the second press of a
// double click among them) chooses it as Enter does. The wheel is Up and
// Down.
Refresh ActOnMouse(Picker& p, const InputEvent& e) {
  switch (e.kind) {
    case InputKind::WheelUp: return ActOnKey(p, key::kUp);
    case InputKind::WheelDown: return ActOnKey(p, key::kDown);
    case InputKind::MousePress: {
      const Geometry& g = p.g;
      const int k = e.row - g.at->FirstListRow() + 1;
      if (k < 1 || k > g.rows || e.col <= g.at->frame.left || e.col >= g.at->frame.right) return Refresh::None;
      const int idx = FirstOnPage(g, p.cur) + k - 1;
      if (idx > g.itemCount) return Refresh::None;
      if (idx == p.cur) return ActOnKey(p, key::kEnter);
      p.cur = idx;
      return Refresh::Page;
    }
    default: return Refresh::None;
  }
}

}  // namespace

std::vector<KeyCode> WeaponListKeys() {
  std::vector<KeyCode> keys;
  for (const ListCommand& c : kListCommands) keys.push_back(c.key);
  return keys;
}

void PickWeapon(Console& console, PickerState& state, PickerLines& lines, WeaponDb& db) {
  Picker p{console, state, lines, db, {}};
  // The list in the screen's layout, its page the one of the highlighted
  // entry; drawn again so after a change of size.
  const auto open = [&p](Screen& s) {
    p.g = OpenGeometry(s, p.state);
    if (p.lines.size() <= static_cast<std::size_t>(p.g.rows)) p.lines.resize(static_cast<std::size_t>(p.g.rows) + 1);
    DrawFrame(s, *p.g.at);
    p.markerRow = p.g.at->FirstListRow();
  };
  open(console.screen);
  // A slot can hold a weapon beyond the list; open on the nearest end.
  p.cur = std::clamp<int>(state.currentIndex, 1, std::max(1, p.g.itemCount));
  const ShownPart shown(console, [&](Screen& s) {
    open(s);
    PageStep(p);
    ShowStep(p);
  });

  MouseReporting mouse(console);
  Refresh refresh = Refresh::Page;
  for (;;) {
    if (refresh == Refresh::Page) PageStep(p);
    ShowStep(p);
    const InputEvent e = WaitInput(console, EscBurst::kAltKey);
    refresh = e.kind == InputKind::Key ? ActOnKey(p, e.key) : ActOnMouse(p, e);
    if (refresh == Refresh::Leave) return;
  }
}

}  // namespace koredit
