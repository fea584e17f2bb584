// The Windows console's key and mouse records as input events: every key
// of the program from the records the console (and Wine's console) gives,
// typed characters of other keyboard layouts, AltGr, Alt with the keypad,
// repeats, and the left button and the wheel.
#include "terminal/console_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace koredit {
namespace {

namespace vk = console::vk;

constexpr std::uint32_t kLeftAlt = console::kLeftAltPressed;
constexpr std::uint32_t kLeftCtrl = console::kLeftCtrlPressed;
constexpr std::uint32_t kShift = console::kShiftPressed;
constexpr std::uint32_t kEnhanced = console::kEnhancedKey;
// Windows reports AltGr as right Alt together with left Ctrl, so these two bits are all a record
// has to tell it from a real Ctrl+Alt. The cases below settle it by the character: G with 'g'
// types g, G with no character is Ctrl+G, code 7.
constexpr std::uint32_t kAltGr = console::kRightAltPressed | console::kLeftCtrlPressed;

// Builds the usual record: key down, repeat count 1, scan code 0. Cases that need a release, a
// repeat or a scan code spell out the whole ConsoleKeyRecord, since the fields are filled by
// position.
ConsoleKeyRecord Down(std::uint16_t virtualKey, char16_t ch, std::uint32_t controlKeys = 0) {
  return ConsoleKeyRecord{true, 1, virtualKey, 0, ch, controlKeys};
}

// What a test compares: the kind, and the key for a key.
struct Seen {
  InputKind kind = InputKind::Key;
  KeyCode key = 0;
  // EXPECT_EQ on two vectors of Seen needs this; kind and key must both agree.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Seen;
// elsewhere a failure would print raw bytes. Hex is a sticky stream setting, hence the std::dec at
// the end. The cast to 16 bits keeps a negative KeyCode to four digits.
void PrintTo(const Seen& s, std::ostream* os) {
  if (s.kind == InputKind::Break) {
    *os << "break";
  } else {
    *os << "key 0x" << std::hex << static_cast<std::uint16_t>(s.key) << std::dec;
  }
}

Seen K(KeyCode key) { return Seen{InputKind::Key, key}; }
// Key 0 matches what SeenOf puts in for an event that is not a key, so a break compares equal
// whatever its key field held.
const Seen kBreak{InputKind::Break, 0};

// Reduces events to what the tables compare, and checks afterEsc on the way, so both key tests
// cover that field without naming it in their cases.
std::vector<Seen> SeenOf(const std::vector<InputEvent>& events) {
  std::vector<Seen> seen;
  for (const InputEvent& e : events) {
    seen.push_back(Seen{e.kind, e.kind == InputKind::Key ? e.key : KeyCode{0}});
    // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile in a
    // function that returns a vector.
    EXPECT_EQ(e.afterEsc, 0) << "a console key is never an Esc prefix";
  }
  return seen;
}

// Runs one case: a single state goes through all its records in order and is new for the next
// case. Cases of several records depend on that, such as the two halves 0xD83D and 0xDE00, which
// must give one event between them, not two.
std::vector<Seen> EventsOf(const std::vector<ConsoleKeyRecord>& records) {
  ConsoleInputState state;
  std::vector<InputEvent> events;
  for (const ConsoleKeyRecord& r : records) {
    // Kept in a variable so that begin and end below belong to the same vector; calling twice
    // would also put the record through the state twice.
    const std::vector<InputEvent> more = KeyRecordEvents(state, r);
    events.insert(events.end(), more.begin(), more.end());
  }
  return SeenOf(events);
}

// One row of a key table. The expected list is the whole output in order, so an empty list states
// that the records give no event at all.
struct KeyCase {
  const char* name;
  std::vector<ConsoleKeyRecord> records;
  std::vector<Seen> expected;
};

// Return with character 10 and Ctrl stands here twice, as Ctrl+Enter and as Wine's Ctrl+J, so
// key::kCtrlEnter has to be 10 for both rows to pass. Ctrl+A without a character must come from
// the virtual key: 'A' is 65, less 64 is 1. Alt+G with a Cyrillic character likewise goes by the
// virtual key. A repeat count of 3 gives three separate events, and a repeated Ctrl+C gives as
// many breaks.
TEST(ConsoleInput, EveryKeyOfTheKeyTableComesFromItsKeyRecord) {
  const std::vector<KeyCase> cases = {
      {"Up", {Down(vk::kUp, 0, kEnhanced)}, {K(key::kUp)}},
      {"Down", {Down(vk::kDown, 0, kEnhanced)}, {K(key::kDown)}},
      {"Left", {Down(vk::kLeft, 0, kEnhanced)}, {K(key::kLeft)}},
      {"Right", {Down(vk::kRight, 0, kEnhanced)}, {K(key::kRight)}},
      {"Home", {Down(vk::kHome, 0, kEnhanced)}, {K(key::kHome)}},
      {"End", {Down(vk::kEnd, 0, kEnhanced)}, {K(key::kEnd)}},
      {"PgUp", {Down(vk::kPrior, 0, kEnhanced)}, {K(key::kPgUp)}},
      {"PgDn", {Down(vk::kNext, 0, kEnhanced)}, {K(key::kPgDn)}},
      {"Insert", {Down(vk::kInsert, 0, kEnhanced)}, {K(key::kInsert)}},
      {"Delete", {Down(vk::kDelete, 0, kEnhanced)}, {K(key::kDelete)}},
      {"keypad End with Num Lock off", {Down(vk::kEnd, 0)}, {K(key::kEnd)}},
      {"Shift+Up is Up", {Down(vk::kUp, 0, kEnhanced | kShift)}, {K(key::kUp)}},
      {"F1", {Down(vk::kF1, 0)}, {K(key::kF1)}},
      {"F2", {Down(vk::kF1 + 1, 0)}, {K(key::kF2)}},
      {"F10", {Down(vk::kF1 + 9, 0)}, {K(key::kF10)}},
      {"F11", {Down(vk::kF1 + 10, 0)}, {K(key::kF11)}},
      {"F12", {Down(vk::kF12, 0)}, {K(key::kF12)}},
      {"Shift+F1", {Down(vk::kF1, 0, kShift)}, {K(ScanKey(0x54))}},
      {"Ctrl+F2", {Down(vk::kF1 + 1, 0, kLeftCtrl)}, {K(ScanKey(0x5F))}},
      {"Alt+F1", {Down(vk::kF1, 0, kLeftAlt)}, {K(ScanKey(0x68))}},
      {"Ctrl+Up", {Down(vk::kUp, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlUp)}},
      {"Ctrl+Down", {Down(vk::kDown, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlDown)}},
      {"Ctrl+Left", {Down(vk::kLeft, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlLeft)}},
      {"Ctrl+Right", {Down(vk::kRight, 0, kEnhanced | console::kRightCtrlPressed)}, {K(key::kCtrlRight)}},
      {"Ctrl+Home", {Down(vk::kHome, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlHome)}},
      {"Ctrl+End", {Down(vk::kEnd, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlEnd)}},
      {"Ctrl+PgUp", {Down(vk::kPrior, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlPgUp)}},
      {"Ctrl+PgDn", {Down(vk::kNext, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlPgDn)}},
      {"Ctrl+Insert", {Down(vk::kInsert, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlInsert)}},
      {"Ctrl+Delete", {Down(vk::kDelete, 0, kEnhanced | kLeftCtrl)}, {K(key::kCtrlDelete)}},
      {"Alt+Up", {Down(vk::kUp, 0, kEnhanced | kLeftAlt)}, {K(ScanKey(0x98))}},
      {"Enter", {Down(vk::kReturn, 13)}, {K(key::kEnter)}},
      {"keypad Enter", {Down(vk::kReturn, 13, kEnhanced)}, {K(key::kEnter)}},
      {"Ctrl+Enter", {Down(vk::kReturn, 10, kLeftCtrl)}, {K(key::kCtrlEnter)}},
      {"Alt+Enter", {Down(vk::kReturn, 13, kLeftAlt)}, {K(ScanKey(0x1C))}},
      {"Ctrl+J", {Down('J', 10, kLeftCtrl)}, {K(10)}},
      {"Ctrl+J as Wine's terminal gives it", {Down(vk::kReturn, 10, kLeftCtrl)}, {K(10)}},
      {"Tab", {Down(vk::kTab, 9)}, {K(key::kTab)}},
      {"Shift+Tab", {Down(vk::kTab, 9, kShift)}, {K(ScanKey(0x0F))}},
      {"Esc", {Down(vk::kEscape, 27)}, {K(key::kEsc)}},
      {"Backspace", {Down(vk::kBack, 8)}, {K(key::kBackspace)}},
      {"Ctrl+Backspace", {Down(vk::kBack, 127, kLeftCtrl)}, {K(127)}},
      {"Ctrl+Y", {Down('Y', 25, kLeftCtrl)}, {K(key::kCtrlY)}},
      {"Ctrl+Z", {Down('Z', 26, kLeftCtrl)}, {K(key::kCtrlZ)}},
      {"Ctrl+Q", {Down('Q', 17, kLeftCtrl)}, {K(key::kCtrlQ)}},
      {"Ctrl with a letter the layout gives no code", {Down('A', 0, kLeftCtrl)}, {K(1)}},
      {"Ctrl+C is the break", {Down('C', 3, kLeftCtrl)}, {kBreak}},
      {"Ctrl+2 is the PC's Ctrl+@", {Down('2', 0, kLeftCtrl)}, {K(ScanKey(0x03))}},
      {"Alt+G", {Down(vk::kMenu, 0, kLeftAlt), Down('G', 'g', kLeftAlt)}, {K(key::kAltG)}},
      {"Alt+N", {Down('N', 'n', kLeftAlt)}, {K(key::kAltN)}},
      {"Alt+Shift+G", {Down('G', 'G', kLeftAlt | kShift)}, {K(key::kAltG)}},
      {"Right Alt without Ctrl is Alt", {Down('Q', 'q', console::kRightAltPressed)}, {K(key::AltKey('q'))}},
      {"Alt+5", {Down('5', '5', kLeftAlt)}, {K(key::AltKey('5'))}},
      {"Alt+-", {Down(vk::kOemMinus, '-', kLeftAlt)}, {K(ScanKey(0x82))}},
      {"Alt+=", {Down(vk::kOemPlus, '=', kLeftAlt)}, {K(ScanKey(0x83))}},
      {"Alt+G on a layout of other letters", {Down('G', u'\u043F', kLeftAlt)}, {K(key::kAltG)}},
      {"Alt with punctuation has no key", {Down(0xBC, ',', kLeftAlt)}, {}},
      {"Ctrl+Break is the control handler's", {Down(vk::kCancel, 3, kLeftCtrl)}, {}},
      {"a key released", {ConsoleKeyRecord{false, 1, 'A', 0x1E, 'a', 0}}, {}},
      {"Shift alone", {Down(vk::kShift, 0, kShift)}, {}},
      {"Alt alone", {Down(vk::kMenu, 0, kLeftAlt)}, {}},
      {"a key without a code", {Down(vk::kLWin, 0)}, {}},
      {"held down three times", {ConsoleKeyRecord{true, 3, 'X', 0x2D, 'x', 0}}, {K('x'), K('x'), K('x')}},
      {"held down Ctrl+C twice", {ConsoleKeyRecord{true, 2, 'C', 0x2E, 3, kLeftCtrl}}, {kBreak, kBreak}},
  };
  // The lists must match in length too, so an extra event fails a case as surely as a missing one.
  // A failure names its case and the loop goes on.
  for (const KeyCase& c : cases) EXPECT_EQ(EventsOf(c.records), c.expected) << c.name;
}

// Here the character decides and the virtual key does not: the A key with Greek alpha gives 0xE0,
// and a record with key 0 still gives its character. A character without a usable code gives
// kUnmappedCharKey, not silence, while a dead key, which has no character yet, gives nothing until
// its letter comes.
TEST(ConsoleInput, TypedCharactersOfAnyLayoutAreTheirCodePage437Codes) {
  // With Alt and the keypad the digits must give nothing, and the character arrives on the record
  // that releases Alt, the one release that yields a key. With Num Lock off the digits come as End
  // or PgDn without the enhanced flag; that flag alone tells them from the cursor block's End,
  // which is Alt+End.
  const std::vector<KeyCase> cases = {
      {"a letter", {Down('A', 'a')}, {K('a')}},
      {"a capital", {Down('A', 'A', kShift)}, {K('A')}},
      {"Caps Lock's capital", {Down('A', 'A', 0x0080)}, {K('A')}},
      {"a digit of the keypad", {Down(vk::kNumpad0 + 1, '1', 0x0020)}, {K('1')}},
      {"e acute on its own key (AZERTY 2)", {Down('2', u'\u00E9')}, {K(0x82)}},
      {"u umlaut", {Down(0xBA, u'\u00FC')}, {K(0x81)}},
      {"pound", {Down('3', u'\u00A3', kShift)}, {K(0x9C)}},
      {"Greek alpha", {Down('A', u'\u03B1')}, {K(0xE0)}},
      {"a character from Wine's terminal (no key)", {Down(0, u'\u00E9')}, {K(0x82)}},
      {"a box-drawing character", {Down(0, u'\u2554')}, {K(0xC9)}},
      {"a Cyrillic letter has no code", {Down('F', u'\u0430')}, {K(kUnmappedCharKey)}},
      {"the euro has no code", {Down('E', u'\u20AC')}, {K(kUnmappedCharKey)}},
      {"a glyph whose code is a control code", {Down(0, u'\u263A')}, {K(kUnmappedCharKey)}},
      {"AltGr+Q on a German layout", {Down('Q', '@', kAltGr)}, {K('@')}},
      {"AltGr+E on a German layout", {Down('E', u'\u20AC', kAltGr)}, {K(kUnmappedCharKey)}},
      {"AltGr with a letter", {Down('G', 'g', kAltGr)}, {K('g')}},
      {"Ctrl+Alt without a character", {Down('G', 0, kAltGr)}, {K(7)}},
      {"a character beyond U+FFFF, in two halves", {Down(0, 0xD83D), Down(0, 0xDE00)}, {K(kUnmappedCharKey)}},
      {"a second half alone", {Down(0, 0xDE00)}, {K(kUnmappedCharKey)}},
      {"a dead key, then its letter", {Down(0xDD, 0), Down('E', u'\u00EA')}, {K(0x88)}},
      {"Alt with the keypad's digits",
       {Down(vk::kMenu, 0, kLeftAlt), Down(vk::kNumpad0 + 1, 0, kLeftAlt), Down(vk::kNumpad0 + 3, 0, kLeftAlt),
        Down(vk::kNumpad0 + 0, 0, kLeftAlt), ConsoleKeyRecord{false, 1, vk::kMenu, 0x38, u'\u00E9', 0}},
       {K(0x82)}},
      {"Alt with the keypad's digits, Num Lock off",
       {Down(vk::kEnd, 0, kLeftAlt), Down(vk::kNext, 0, kLeftAlt), ConsoleKeyRecord{false, 1, vk::kMenu, 0x38, '#', 0}},
       {K('#')}},
      {"Alt with End of the cursor block", {Down(vk::kEnd, 0, kLeftAlt | kEnhanced)}, {K(ScanKey(0x9F))}},
      {"Alt released with nothing typed", {ConsoleKeyRecord{false, 1, vk::kMenu, 0x38, 0, 0}}, {}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(EventsOf(c.records), c.expected) << c.name;
}

// Takes the column first, then the row, both counted from 0 as the console does. The buttons are
// those held at that moment, not the one that changed, so a release is a record with the bit gone.
ConsoleMouseRecord Mouse(int x, int y, std::uint32_t buttons, std::uint32_t flags = 0) {
  return ConsoleMouseRecord{x, y, buttons, 0, flags};
}

// Row first and counted from 1, the reverse of Mouse(): Mouse(9, 4, ...) is expected at row 5,
// column 10.
struct MouseSeen {
  InputKind kind;
  int row;
  int col;
  bool operator==(const MouseSeen&) const = default;
};

void PrintTo(const MouseSeen& s, std::ostream* os) {
  *os << "event " << static_cast<int>(s.kind) << " at " << s.row << "," << s.col;
}

// One state serves all records of a case, because a press or release shows only against the
// buttons held before. The time is passed as 0 and not compared here; PressTimes looks at it.
std::vector<MouseSeen> MouseEventsOf(const std::vector<ConsoleMouseRecord>& records) {
  ConsoleInputState state;
  std::vector<MouseSeen> seen;
  for (const ConsoleMouseRecord& r : records)
    for (const InputEvent& e : MouseRecordEvents(state, r, 0)) seen.push_back(MouseSeen{e.kind, e.row, e.col});
  return seen;
}

TEST(ConsoleInput, TheLeftButtonAndTheWheelAreReportedAtTheirCell) {
  constexpr std::uint32_t kLeft = console::kLeftButton;
  constexpr std::uint32_t kRight = 0x0002;
  // The wheel's turn is a signed number in the high 16 bits, 120 for one notch, which leaves the
  // low half free for the buttons held.
  const std::uint32_t wheelAway = 120u << 16;
  // As 16 bits, -120 is 0xFF88, giving 0xFF880000 once shifted. Widening to 32 bits first keeps
  // the shift unsigned, as a uint16_t alone would be promoted to int.
  const std::uint32_t wheelToward = static_cast<std::uint32_t>(static_cast<std::uint16_t>(-120)) << 16;
  struct Case {
    const char* name;
    std::vector<ConsoleMouseRecord> records;
    std::vector<MouseSeen> expected;
  };
  // A release is reported at its own cell, not at the press: the drag starts at column 3 and ends
  // at column 5. Only the left bit's change counts, so adding it to a held right button is one
  // press. Wheel records carry the held buttons as well, and must neither end the press nor repeat
  // it.
  const std::vector<Case> cases = {
      {"a click",
       {Mouse(9, 4, kLeft), Mouse(9, 4, 0)},
       {{InputKind::MousePress, 5, 10}, {InputKind::MouseRelease, 5, 10}}},
      {"a double click: the second press too",
       {Mouse(0, 0, kLeft), Mouse(0, 0, 0), Mouse(0, 0, kLeft, console::kDoubleClick), Mouse(0, 0, 0)},
       {{InputKind::MousePress, 1, 1},
        {InputKind::MouseRelease, 1, 1},
        {InputKind::MousePress, 1, 1},
        {InputKind::MouseRelease, 1, 1}}},
      {"a drag reports its press and its release only",
       {Mouse(2, 2, kLeft), Mouse(3, 2, kLeft, console::kMouseMoved), Mouse(4, 2, kLeft, console::kMouseMoved),
        Mouse(4, 2, 0)},
       {{InputKind::MousePress, 3, 3}, {InputKind::MouseRelease, 3, 5}}},
      {"moves without a button", {Mouse(5, 5, 0, console::kMouseMoved), Mouse(6, 5, 0, console::kMouseMoved)}, {}},
      {"the right button", {Mouse(5, 5, kRight), Mouse(5, 5, 0)}, {}},
      {"the left button pressed while the right is held",
       {Mouse(5, 5, kRight), Mouse(5, 5, kRight | kLeft)},
       {{InputKind::MousePress, 6, 6}}},
      {"the wheel away from the user", {Mouse(7, 3, wheelAway, console::kMouseWheeled)}, {{InputKind::WheelUp, 4, 8}}},
      {"the wheel towards the user", {Mouse(7, 3, wheelToward, console::kMouseWheeled)}, {{InputKind::WheelDown, 4, 8}}},
      {"the wheel turned sideways", {Mouse(7, 3, wheelAway, console::kMouseHWheeled)}, {}},
      {"the wheel while the left button is held is no release",
       {Mouse(1, 1, kLeft), Mouse(1, 1, wheelAway | kLeft, console::kMouseWheeled), Mouse(1, 1, 0)},
       {{InputKind::MousePress, 2, 2}, {InputKind::WheelUp, 2, 2}, {InputKind::MouseRelease, 2, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(MouseEventsOf(c.records), c.expected) << c.name;
}

// The times the presses carry, for records read at the times given.
std::vector<std::int64_t> PressTimes(const std::vector<std::pair<ConsoleMouseRecord, std::int64_t>>& records) {
  // New for each list, so a press time remembered from one list cannot reach the next; the lone
  // double click at 700 relies on this.
  ConsoleInputState state;
  std::vector<std::int64_t> times;
  for (const auto& [record, nowMs] : records)
    for (const InputEvent& e : MouseRecordEvents(state, record, nowMs))
      if (e.kind == InputKind::MousePress) times.push_back(e.timeMs);
  return times;
}

// Whoever measures the gap between the two presses finds 0 ms and not 450, so the console's own
// double click setting wins over the program's limit. Only the press time is moved back; without
// the console's flag, 1000 and 1450 stay as read.
TEST(ConsoleInput, ADoubleClickOfTheConsoleIsOneForTheProgramHoweverSlow) {
  constexpr std::uint32_t kLeft = console::kLeftButton;
  // The console's own double click, 450 ms apart (slower than the program
  // would take on its own): the second press carries the first one's time.
  EXPECT_EQ(PressTimes({{Mouse(3, 3, kLeft), 1000},
                        {Mouse(3, 3, 0), 1100},
                        {Mouse(3, 3, kLeft, console::kDoubleClick), 1450},
                        {Mouse(3, 3, 0), 1500}}),
            (std::vector<std::int64_t>{1000, 1000}));
  // Two presses the console does not call a double click keep their times.
  EXPECT_EQ(PressTimes({{Mouse(3, 3, kLeft), 1000}, {Mouse(3, 3, 0), 1100}, {Mouse(3, 3, kLeft), 1450}}),
            (std::vector<std::int64_t>{1000, 1450}));
  // A double click reported first of all has no earlier press to take from.
  EXPECT_EQ(PressTimes({{Mouse(3, 3, kLeft, console::kDoubleClick), 700}}), (std::vector<std::int64_t>{700}));
}

}  // namespace
}  // namespace koredit
