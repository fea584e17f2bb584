/*
 * Lets the user choose a weapon from a framed, paged list and edit database entries on the way.
 * PickWeapon draws the frame once, then loops: PageStep derives the page, marker and row texts
 * from the current entry, ShowStep paints them, and ActOnKey turns one key into a change and a
 * Refresh value that steers the next round. The choice goes back through PickerState, while marks
 * and renames go straight into the caller's WeaponDb.
 */
#include "weapondb/picker.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "tui/box.h"
#include "tui/colours.h"
#include "tui/keyboard.h"
#include "tui/keys.h"
#include "tui/line_field.h"
#include "tui/text.h"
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
constexpr int kRenameRow = 25;
constexpr int kRenameCol = 5;
constexpr std::size_t kRenameBlankWidth = 60;

// After None the prepared row texts are painted again as they are; a change to cur, the line
// format or an entry needs Page.
enum class Refresh { None, Page, Leave };

// The keys move only cur; PageStep derives page, first and markerRow from it. DrawFrame must run
// before that, as it sets rows and the marker's first place.
struct Picker {
  Console& console;
  PickerState& state;
  PickerLines& lines;
  WeaponDb& db;
  bool showIndex = true;
  int cur = 1;
  int rows = 0;  // v: list rows inside the frame
  int pageCount = 0;
  int page = 0;
  int first = 0;  // index on the first list row
  int markerRow = 0;
  int markerCol = 0;
};

// The quotient rounded up: its integer part plus 1 when it has a fraction.
int DivideRoundingUp(int a, int b) {
  const double q = static_cast<double>(a) / static_cast<double>(b);
  const double whole = std::trunc(q);
  return static_cast<int>(q != whole ? whole + 1 : whole);
}

std::string RightAligned(int number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

void WriteAt(Screen& screen, int row, int col, const std::string& text) {
  MoveCursor(screen, row, col);
  WriteText(screen, text);
}

// Entry 7 reads "[  7] name" or, after Tab, "name[  4840]", 4840 being 4532 + 7 * 44.
std::string LineText(const Picker& p, int idx) {
  const WeaponDbEntry& entry = p.db[static_cast<std::size_t>(idx)];
  const std::string name = FitField(entry.present != 0 ? TrimBoth(entry.name) : std::string(kUnknownName), kWeaponNameWidth);
  if (p.showIndex) return "[" + RightAligned(idx, 3) + "] " + name;
  return name + "[" + RightAligned(WeaponCodeOf(idx), 6) + "]";
}

void DrawFrame(Picker& p) {
  Screen& screen = p.console.screen;
  PickerState& s = p.state;
  colour::Use(screen, colour::kFrame);
  // A frame reaching past column 78 is shifted left, which leaves column 79 for the track: left 50
  // with width 40 becomes 38. The state keeps the new left, and ShowStep places the rows by it.
  if (s.left + s.width > 78) s.left = static_cast<std::int16_t>(78 - s.width);
  if (s.left <= 0) s.left = 1;
  const int left = s.left;
  const int right = s.left + s.width;
  const int bottom = s.top + s.height;
  const auto width = static_cast<std::size_t>(s.width);

  WriteAt(screen, s.top, left, std::string(width, kHorizontal));
  WriteAt(screen, bottom, left, std::string(width, kHorizontal));
  const std::string inside = std::string(1, kVertical) + std::string(width - 1, ' ') + kVertical + kTrack;
  for (int r = s.top + 1; r <= bottom - 1; ++r) WriteAt(screen, r, left, inside);
  WriteAt(screen, s.top, left, std::string(1, kCornerTopLeft));
  WriteAt(screen, s.top, right, std::string(1, kBorderTopRight));
  WriteAt(screen, s.top, right + 1, std::string(1, kTrackTop));
  WriteAt(screen, bottom, left, std::string(1, kCornerBottomLeft));
  WriteAt(screen, bottom, right, std::string(1, kBorderBottomRight));
  WriteAt(screen, bottom, right + 1, std::string(1, kTrackBottom));

  // Rows top and top + height are borders, so height 21 leaves 20 list rows, and 32 items then
  // need 2 pages.
  p.rows = s.height - 1;
  p.pageCount = DivideRoundingUp(s.itemCount, p.rows);
  p.markerRow = s.top + 1;
  p.markerCol = right + 1;
}

void PageStep(Picker& p) {
  Screen& screen = p.console.screen;
  const PickerState& s = p.state;
  colour::Use(screen, colour::kFrame);
  // With 20 rows and cur 41, 41 / 20 rounds up to page 3, and first becomes 41.
  p.page = DivideRoundingUp(p.cur, p.rows);
  p.first = (p.page - 1) * p.rows + 1;

  // Rounded to the nearest row, ties to even: entry 16 of 32 sits on row 10.
  int m = static_cast<int>(std::nearbyint(static_cast<double>(p.cur) / static_cast<double>(s.itemCount) * p.rows));
  // Entry 1 of 100 over 20 rows gives 0.2, which rounds to 0, the border row. The lower end needs
  // no check, as cur stays within itemCount.
  if (m == 0) m = 1;
  // The old marker must become plain track before markerRow changes, or it would stay behind on
  // the screen.
  WriteAt(screen, p.markerRow, p.markerCol, std::string(1, kTrack));
  p.markerRow = s.top + m;
  WriteAt(screen, p.markerRow, p.markerCol, std::string(1, kMarker));

  const auto lineWidth = static_cast<std::size_t>(s.width - 1);
  for (int k = 1; k <= p.rows; ++k) {
    const int idx = p.first + k - 1;
    std::string& line = p.lines[static_cast<std::size_t>(k)];
    // Rows past the last entry stay blank, so a short last page keeps no text of the page before.
    line.assign(lineWidth, ' ');
    if (idx <= s.itemCount) line = FitField(LineText(p, idx), lineWidth);
  }
}

void ShowStep(Picker& p) {
  Screen& screen = p.console.screen;
  const PickerState& s = p.state;
  for (int k = 1; k <= p.rows; ++k) {
    colour::Use(screen, p.first + k - 1 == p.cur ? colour::kHighlight : colour::kListRow);
    WriteAt(screen, s.top + k, s.left + 1, p.lines[static_cast<std::size_t>(k)]);
  }
  colour::Use(screen, colour::kNormal);
  // Drawn again each round because Rename blanks columns 5 to 64 of row 25, across this box's
  // bottom border.
  DrawDoubleBox(screen, 23, 45, 25, 80);
  WriteAt(screen, 24, 46, kHelpText);
}

void Mark(WeaponDbEntry& entry, const char* name) {
  entry.present = -1;
  entry.name = FitField(name, kWeaponNameWidth);
}

void Rename(Picker& p) {
  Screen& screen = p.console.screen;
  WeaponDbEntry& entry = p.db[static_cast<std::size_t>(p.cur)];
  std::string text = entry.name;
  MoveCursor(screen, kRenameRow, kRenameCol);
  colour::Use(screen, colour::kRenameField);
  std::int16_t direction = 0;  // Enter, Up and Down all just end the edit
  EditLineField(p.console, text, direction);

  colour::Use(screen, colour::kNormal);
  MoveCursor(screen, kRenameRow, kRenameCol);
  ShowCursor(screen, false);
  WriteText(screen, std::string(kRenameBlankWidth, ' '));

  // An edit that leaves nothing but blanks ends with an absent entry of 30 blanks: LineText shows
  // it as unknown and FormatWeaponDb leaves it out, so clearing the field removes a name.
  entry.name.assign(kWeaponNameWidth, ' ');
  if (!TrimBoth(text).empty()) {
    entry.present = -1;
    entry.name = text;  // leading blanks kept as typed
  } else {
    entry.present = 0;
  }
}

// Holds the upper end: from entry 15 of 32 with 20 rows, PgDn asks for 35 and gets 32.
Refresh MoveTo(Picker& p, int index) {
  p.cur = index > p.state.itemCount ? p.state.itemCount : index;
  return Refresh::Page;
}

Refresh ActOnKey(Picker& p, KeyCode k) {
  PickerState& s = p.state;
  switch (k) {
    case key::kAltG:
      Mark(p.db[static_cast<std::size_t>(p.cur)], kGunMark);
      return Refresh::Page;
    case key::kAltN:
      Mark(p.db[static_cast<std::size_t>(p.cur)], kUnsureMark);
      return Refresh::Page;
    case key::kCtrlEnter:
      Rename(p);
      return Refresh::Page;
    case key::kTab:
      p.showIndex = !p.showIndex;
      return Refresh::Page;
    case key::kPgUp:
      if (p.page <= 1) return Refresh::None;
      // Being past page 1 means cur is above rows, so this stays at 1 or more.
      p.cur -= p.rows;
      return Refresh::Page;
    case key::kPgDn:
      if (p.page >= p.pageCount) return Refresh::None;
      return MoveTo(p, p.cur + p.rows);
    // Left and Right jump to fixed rows of the first page; the page and the
    // marker follow them like any other move.
    case key::kLeft:
      return MoveTo(p, p.rows / 3);
    case key::kRight:
      return MoveTo(p, 2 * (p.rows / 3));
    case key::kHome:
      p.cur = 1;
      return Refresh::Page;
    case key::kEnd:
      p.cur = s.itemCount;
      return Refresh::Page;
    case key::kUp:
      if (p.cur <= 1) return Refresh::None;
      --p.cur;
      return Refresh::Page;
    case key::kDown:
      if (p.cur >= s.itemCount) return Refresh::None;
      ++p.cur;
      return Refresh::Page;
    case key::kEnter:
      s.chosen = -1;
      s.chosenCode = WeaponCodeOf(p.cur);
      s.currentIndex = static_cast<std::int16_t>(p.cur);
      return Refresh::Leave;
    case key::kEsc:
      s.chosen = 0;
      // This is the list index, not a weapon code, so a caller must look at chosen first.
      // currentIndex keeps its old value, and marks or renames already made stay in db.
      s.chosenCode = static_cast<std::int16_t>(p.cur);
      return Refresh::Leave;
    default:
      return Refresh::None;
  }
}

}  // namespace

// height must be at least 2 and itemCount at least 1, since rows and itemCount are both divisors;
// itemCount must not exceed kWeaponCount, as the list indexes db with it.
void PickWeapon(Console& console, PickerState& state, PickerLines& lines, WeaponDb& db) {
  // Row texts sit at 1 to height - 1, like the list rows they fill; index 0 is unused.
  if (lines.size() < static_cast<std::size_t>(state.height)) lines.resize(static_cast<std::size_t>(state.height));
  Picker p{console, state, lines, db};
  DrawFrame(p);
  // A slot can hold a weapon beyond the list; open on the nearest end.
  p.cur = state.currentIndex;
  if (p.cur > state.itemCount) p.cur = state.itemCount;
  if (p.cur < 1) p.cur = 1;

  Refresh refresh = Refresh::Page;
  for (;;) {
    if (refresh == Refresh::Page) PageStep(p);
    ShowStep(p);
    refresh = ActOnKey(p, WaitKey(console));
    if (refresh == Refresh::Leave) return;
  }
}

}  // namespace koredit
