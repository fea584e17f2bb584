#include "terminal/console_input.h"

#include <algorithm>
#include <optional>

#include "terminal/pc_keys.h"

namespace koredit {
namespace {

namespace vk = console::vk;

// A key pressed this often at once is a flood, not typing.
constexpr int kMostRepeats = 64;

struct Held {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

Held HeldOf(std::uint32_t state) {
  return Held{(state & console::kShiftPressed) != 0,
              (state & (console::kLeftCtrlPressed | console::kRightCtrlPressed)) != 0,
              (state & (console::kLeftAltPressed | console::kRightAltPressed)) != 0};
}

bool IsModifierAlone(std::uint16_t v) {
  return v == vk::kShift || v == vk::kControl || v == vk::kMenu || v == vk::kCapital || v == vk::kNumLock ||
         v == vk::kScroll || v == vk::kLWin || v == vk::kRWin || v == vk::kApps || v == vk::kPause ||
         (v >= vk::kLShift && v <= vk::kRMenu);
}

std::optional<PcKey> CursorKeyOf(std::uint16_t v) {
  switch (v) {
    case vk::kUp: return PcKey::Up;
    case vk::kDown: return PcKey::Down;
    case vk::kLeft: return PcKey::Left;
    case vk::kRight: return PcKey::Right;
    case vk::kHome: return PcKey::Home;
    case vk::kEnd: return PcKey::End;
    case vk::kPrior: return PcKey::PgUp;
    case vk::kNext: return PcKey::PgDn;
    case vk::kInsert: return PcKey::Insert;
    case vk::kDelete: return PcKey::Delete;
    default: return std::nullopt;
  }
}

// The keypad's keys as Alt and the digits type a character with them: the
// digits, or with Num Lock off the cursor keys they share (which, unlike
// the keys of the cursor block, come without the enhanced-key flag).
bool IsKeypadDigit(const ConsoleKeyRecord& r) {
  if (r.virtualKey >= vk::kNumpad0 && r.virtualKey <= vk::kNumpad9) return true;
  const bool keypadCursor = CursorKeyOf(r.virtualKey).has_value() || r.virtualKey == vk::kClear;
  return keypadCursor && (r.controlKeys & console::kEnhancedKey) == 0;
}

InputEvent Key(KeyCode code) { return InputEvent{InputKind::Key, code, 0, 0}; }

// A control code typed with Ctrl (or alone): Ctrl+C is the break.
InputEvent ControlCode(int code) {
  if (code == 3) return InputEvent{InputKind::Break, 0, 0, 0};
  return Key(static_cast<KeyCode>(code));
}

// The event of a typed UTF-16 unit, pairing the halves of a character
// beyond U+FFFF (which code page 437 has none of).
std::optional<InputEvent> Character(ConsoleInputState& state, char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    state.highSurrogate = unit;
    return std::nullopt;
  }
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  const char16_t high = state.highSurrogate;
  state.highSurrogate = 0;
  if (low) {
    if (high == 0) return Key(kUnmappedCharKey);
    const char32_t cp = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(unit) - 0xDC00);
    return Key(TypedCharacterKey(cp));
  }
  return Key(TypedCharacterKey(unit));
}

std::optional<InputEvent> CtrlKey(const ConsoleKeyRecord& r) {
  const std::uint16_t v = r.virtualKey;
  if (r.unicodeChar >= 1 && r.unicodeChar < 32) return ControlCode(r.unicodeChar);
  if (v >= 'A' && v <= 'Z') return ControlCode(v - 'A' + 1);
  if (v == '2') return Key(ScanKey(0x03));  // Ctrl+@ on the PC
  if (v == '6') return Key(30);
  if (v == vk::kOemMinus) return Key(31);
  return std::nullopt;
}

std::optional<InputEvent> AltKeyOf(const ConsoleKeyRecord& r) {
  const std::uint16_t v = r.virtualKey;
  std::optional<KeyCode> code;
  if ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9')) code = AltCharacterKey(static_cast<char32_t>(v));
  if (v == vk::kOemMinus) code = AltCharacterKey('-');
  if (v == vk::kOemPlus) code = AltCharacterKey('=');
  if (!code) return std::nullopt;
  return Key(*code);
}

// The one event of a key pressed, if it has one.
std::optional<InputEvent> PressedKey(ConsoleInputState& state, const ConsoleKeyRecord& r) {
  const std::uint16_t v = r.virtualKey;
  const Held held = HeldOf(r.controlKeys);
  if (IsModifierAlone(v)) return std::nullopt;
  // Ctrl+Break: the console's control handler reports it.
  if (v == vk::kCancel) return std::nullopt;
  // AltGr is Ctrl and Alt to the console: with a character, that character.
  const bool altGrCharacter = held.ctrl && held.alt && r.unicodeChar >= 32;
  if (held.alt && !held.ctrl && IsKeypadDigit(r)) return std::nullopt;
  if (const std::optional<PcKey> cursor = CursorKeyOf(v))
    return Key(ModifiedPcKey(*cursor, 0, PcModifiers{held.shift, held.alt, held.ctrl}));
  if (v >= vk::kF1 && v <= vk::kF12)
    return Key(ModifiedPcKey(PcKey::Function, v - vk::kF1, PcModifiers{held.shift, held.alt, held.ctrl}));
  switch (v) {
    case vk::kReturn: return Key(held.ctrl ? key::kCtrlEnter : held.alt ? ScanKey(0x1C) : key::kEnter);
    case vk::kBack: return Key(held.alt ? ScanKey(0x0E) : held.ctrl ? KeyCode{127} : key::kBackspace);
    case vk::kTab:
      return Key(held.alt ? ScanKey(0xA5) : held.ctrl ? ScanKey(0x94) : held.shift ? ScanKey(0x0F) : key::kTab);
    case vk::kEscape: return Key(key::kEsc);
    default: break;
  }
  if (!altGrCharacter) {
    if (held.ctrl) return CtrlKey(r);
    if (held.alt) return AltKeyOf(r);
  }
  if (r.unicodeChar == 0) return std::nullopt;
  if (r.unicodeChar < 32) return ControlCode(r.unicodeChar);
  return Character(state, r.unicodeChar);
}

}  // namespace

std::vector<InputEvent> KeyRecordEvents(ConsoleInputState& state, const ConsoleKeyRecord& record) {
  std::vector<InputEvent> events;
  std::optional<InputEvent> event;
  if (record.keyDown) {
    event = PressedKey(state, record);
  } else if (record.virtualKey == vk::kMenu && record.unicodeChar >= 32) {
    event = Character(state, record.unicodeChar);
  }
  if (event) events.assign(static_cast<std::size_t>(std::clamp(record.repeatCount, 1, kMostRepeats)), *event);
  return events;
}

std::vector<InputEvent> MouseRecordEvents(ConsoleInputState& state, const ConsoleMouseRecord& record,
                                          std::int64_t nowMs) {
  InputEvent event{InputKind::MousePress, 0, record.y + 1, record.x + 1};
  event.timeMs = nowMs;
  if ((record.flags & console::kMouseWheeled) != 0) {
    const auto turn = static_cast<std::int16_t>(record.buttons >> 16);
    if (turn == 0) return {};
    event.kind = turn > 0 ? InputKind::WheelUp : InputKind::WheelDown;
    return {event};
  }
  if ((record.flags & console::kMouseHWheeled) != 0) return {};
  const bool down = (record.buttons & console::kLeftButton) != 0;
  if (down == state.leftDown) return {};
  state.leftDown = down;
  if (!down) {
    event.kind = InputKind::MouseRelease;
    return {event};
  }
  if ((record.flags & console::kDoubleClick) != 0 && state.lastPressMs >= 0) event.timeMs = state.lastPressMs;
  state.lastPressMs = nowMs;
  return {event};
}

}  // namespace koredit
