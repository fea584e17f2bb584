// Where each screen puts its parts: the rows, and the columns where they
// matter, of the main menu, the editor, the weapon list and the README
// viewer, as one value for each screen size. The screens read their
// geometry from here, for drawing, for the mouse and for paging alike.
#pragma once

#include <algorithm>
#include <array>

#include "tui/screen.h"

namespace koredit {

// A rectangle of cells, its edges included.
struct CellRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  constexpr int Height() const { return bottom - top + 1; }
  constexpr int Width() const { return right - left + 1; }
  constexpr int Cells() const { return Height() * Width(); }
};

// The main menu's lines from column 1, then the rows under them where the
// notes stand (what start-up found, what R did), and over them the
// confirmations of Esc and Q with what follows them (a failed save's
// message and choice); apart, further down, the lines of the loadout files'
// keys, and under them the row of their field and the rows of what they
// say; under those a row for the count of slots not yet saved, which
// nothing else uses. A message wraps into its rows, cut short where even
// those are too few.
struct MenuLayout {
  int titleRow = 0;
  int creditRow = 0;
  int upperRuleRow = 0;
  int firstChoiceRow = 0;  // the five choices, one a row from here
  int middleRuleRow = 0;
  int promptRow = 0;
  int lowerRuleRow = 0;
  int noteRow = 0;
  int noteLastRow = 0;
  int loadoutFileKeysRow = 0;  // W, then L on the row below
  int loadoutFileRow = 0;
  int loadoutFileLastRow = 0;
  int unsavedCountRow = 0;
};

// The columns of the editor's slot table: its headings and its rows.
struct EditorColumns {
  int number = 0;  // the row number, which the marker highlights
  int leftBar = 0;
  int code = 0;         // and the "Gun Type #" heading
  int rounds = 0;       // and "[R]ounds"
  int shotsHeading = 0;
  int shots = 0;
  int rightBar = 0;
  int description = 0;  // and "Gun Description"
};

// The editor: a header of four rows, the shown helicopter's slot rows, the
// help block on the rows under the last of them, and the number prompts.
struct EditorLayout {
  int titleRow = 0;  // "Helicopter:[1] Apache"
  int titleRuleRow = 0;
  int headingRow = 0;
  int headingRuleRow = 0;
  int firstSlotRow = 0;  // the helicopter's row 1; the others follow
  EditorColumns columns;
  int codePromptRow = 0;    // F10 asks here and blanks nothing
  int numberPromptRow = 0;  // R and S ask here, after blanking
  int clearFromRow = 0;     // this row and every row below it
  // A prompt's lines stay on its rows: where they run on past the last row
  // of the screen, its rows move up (R's and S's from clearFromRow, F10's
  // from here, the first row under every helicopter's help block), and the
  // rows above them stay.
  int codePromptFirstRow = 0;
  // W and L ask here, below the help block of every helicopter, and say
  // how it went on the rows from here to the last.
  int loadoutFileRow = 0;
  int loadoutFileLastRow = 0;

  // The screen row of the helicopter's row k, and back (outside 1 to its
  // row count for a screen row that holds no slot).
  constexpr int SlotScreenRow(int k) const { return firstSlotRow + k - 1; }
  constexpr int SlotRowAt(int screenRow) const { return screenRow - firstSlotRow + 1; }
  constexpr int HelpBlockRow(int slotRows) const { return SlotScreenRow(slotRows) + 1; }
};

// The weapon list: a frame with its scroll track one column right of the
// right border, one entry a row between the borders (a page is those rows),
// the help box beside its bottom, and the rename field on the bottom row.
struct PickerLayout {
  CellRect frame;  // the borders
  CellRect helpBox;
  int renameRow = 0;
  int renameCol = 0;
  int renameClearWidth = 0;  // blanked from renameCol once the field is left

  constexpr int TrackCol() const { return frame.right + 1; }
  constexpr int FirstListRow() const { return frame.top + 1; }
  constexpr int ListRows() const { return frame.Height() - 2; }
  constexpr int HelpTextRow() const { return helpBox.top + 1; }
  constexpr int HelpTextCol() const { return helpBox.left + 1; }
};

// The README viewer: a window without a frame, so all of its rows hold text
// (a page is its height) and the scroll bar stands in its rightmost column.
struct ViewerLayout {
  CellRect window;
};

struct ScreenLayout {
  ScreenSize size;
  MenuLayout menu;
  EditorLayout editor;
  PickerLayout picker;
  ViewerLayout viewer;
};

// Every layout, the smallest screen first. At 80 x 24 the menu and the
// editor stand as at 80 x 25 (the editor's tallest helicopter ends on row
// 22, its prompts ask on rows 23 and 24), but for the editor's note of a
// loadout file, which has two rows as the menu's has; the weapon list gives
// up one entry of its page, its frame, help box and rename field one row
// higher; the viewer's window gives up its last text row.
// What both sizes share: the menu's rows and the editor's columns.
inline constexpr MenuLayout kMenuLayout{.titleRow = 1,
                                        .creditRow = 2,
                                        .upperRuleRow = 3,
                                        .firstChoiceRow = 4,
                                        .middleRuleRow = 9,
                                        .promptRow = 10,
                                        .lowerRuleRow = 11,
                                        .noteRow = 12,
                                        .noteLastRow = 18,
                                        .loadoutFileKeysRow = 19,
                                        .loadoutFileRow = 21,
                                        .loadoutFileLastRow = 22,
                                        .unsavedCountRow = 23};
inline constexpr EditorColumns kEditorColumns{.number = 1,
                                              .leftBar = 5,
                                              .code = 6,
                                              .rounds = 18,
                                              .shotsHeading = 30,
                                              .shots = 33,
                                              .rightBar = 44,
                                              .description = 45};

// The editor at 80 x 25; at 80 x 24 only the last row of its loadout-file
// note differs.
constexpr EditorLayout EditorLayoutEndingOn(int loadoutFileLastRow) {
  return {.titleRow = 1,
          .titleRuleRow = 2,
          .headingRow = 3,
          .headingRuleRow = 4,
          .firstSlotRow = 5,
          .columns = kEditorColumns,
          .codePromptRow = 24,
          .numberPromptRow = 23,
          .clearFromRow = 20,
          .codePromptFirstRow = 23,
          .loadoutFileRow = 23,
          .loadoutFileLastRow = loadoutFileLastRow};
}

inline constexpr std::array<ScreenLayout, 2> kScreenLayouts{{
    {
        .size = {80, 24},
        .menu = kMenuLayout,
        .editor = EditorLayoutEndingOn(24),
        .picker = {.frame = {.top = 2, .left = 4, .bottom = 23, .right = 43},
                   .helpBox = {.top = 22, .left = 45, .bottom = 24, .right = 80},
                   .renameRow = 24,
                   .renameCol = 5,
                   .renameClearWidth = 60},
        .viewer = {.window = {.top = 1, .left = 1, .bottom = 23, .right = 79}},
    },
    {
        .size = {80, 25},
        .menu = kMenuLayout,
        .editor = EditorLayoutEndingOn(25),
        .picker = {.frame = {.top = 2, .left = 4, .bottom = 24, .right = 43},
                   .helpBox = {.top = 23, .left = 45, .bottom = 25, .right = 80},
                   .renameRow = 25,
                   .renameCol = 5,
                   .renameClearWidth = 60},
        .viewer = {.window = {.top = 1, .left = 1, .bottom = 24, .right = 79}},
    },
}};

// The layout a screen of that size is drawn in: the largest that fits in
// it, or the smallest when none does.
constexpr const ScreenLayout& LayoutFor(ScreenSize size) {
  const ScreenLayout* chosen = &kScreenLayouts.front();
  for (const ScreenLayout& layout : kScreenLayouts) {
    if (layout.size.rows <= size.rows && layout.size.cols <= size.cols) chosen = &layout;
  }
  return *chosen;
}

// The layout of the screen drawn on, by its size.
inline const ScreenLayout& LayoutOf(const Screen& screen) { return LayoutFor(screen.size); }

// The most entries a page of the weapon list holds, in any layout.
constexpr int kMostPickerRows = [] {
  int most = 0;
  for (const ScreenLayout& layout : kScreenLayouts) most = std::max(most, layout.picker.ListRows());
  return most;
}();

// Every layout fits the in-memory screen.
static_assert([] {
  for (const ScreenLayout& layout : kScreenLayouts)
    if (layout.size.rows > kMostScreenRows || layout.size.cols != kScreenCols) return false;
  return true;
}());

}  // namespace koredit
