#include "tui/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "tests/scripted_terminal.h"

namespace koredit {
namespace {

constexpr std::array<KeyCode, 2> kMarkKeys = {key::kAltG, key::kAltN};

// The keys a screen that acts on altKeys reads from the bytes, until they
// run out.
std::vector<KeyCode> KeysRead(const std::string& bytes, std::span<const KeyCode> altKeys, int* bells = nullptr) {
  ScriptedTerminal terminal;
  terminal.Bytes(bytes);
  Console console(terminal);
  std::vector<KeyCode> keys;
  try {
    for (;;) {
      const InputEvent e = WaitInput(console, altKeys);
      if (e.kind == InputKind::Key) keys.push_back(e.key);
    }
  } catch (const ScriptExhausted&) {
  }
  if (bells != nullptr) *bells = terminal.bells;
  return keys;
}

// Esc and a key in one read: the Alt key only for a screen that acts on it;
// otherwise Esc, then the key, neither lost. What says Alt outright stays it.
TEST(Keyboard, EscBeforeAKeyIsAnAltKeyOnlyWhereTheScreenActsOnIt) {
  struct Case {
    const char* bytes;
    bool markKeys = false;  // the screen acts on Alt+G and Alt+N
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {.bytes = "\x1bq", .keys = {key::kEsc, 'q'}},
      {.bytes = "\x1bq", .markKeys = true, .keys = {key::kEsc, 'q'}},
      {.bytes = "\x1bQ", .keys = {key::kEsc, 'Q'}},
      {.bytes = "\x1bg", .markKeys = true, .keys = {key::kAltG}},
      {.bytes = "\x1bn", .markKeys = true, .keys = {key::kAltN}},
      {.bytes = "\x1bg", .keys = {key::kEsc, 'g'}},
      {.bytes = "\x1b?", .keys = {key::kEsc, '?'}},
      {.bytes = "\x1b\r", .keys = {key::kEsc, key::kEnter}},
      {.bytes = "\x1b\x7f", .keys = {key::kEsc, key::kBackspace}},
      {.bytes = "\x1b\x1b[B", .keys = {key::kEsc, key::kDown}},
      {.bytes = "\x1b\x1bg", .markKeys = true, .keys = {key::kEsc, key::kAltG}},
      {.bytes = "\x1bqx\x1bgy", .markKeys = true, .keys = {key::kEsc, 'q', 'x', key::kAltG, 'y'}},
      {.bytes = "\x1b[27;3;103~", .keys = {key::kAltG}},  // modifyOtherKeys
      {.bytes = "\x1b[110;3u", .keys = {key::kAltN}},  // CSI u
      {.bytes = "\x1b[113;3u", .keys = {key::AltKey('q')}},
  };
  for (const Case& c : cases) {
    const std::span<const KeyCode> altKeys = c.markKeys ? std::span<const KeyCode>(kMarkKeys) : std::span<const KeyCode>();
    EXPECT_EQ(KeysRead(c.bytes, altKeys), c.keys) << testing::PrintToString(std::string(c.bytes)) << " " << c.markKeys;
  }
}

// A paste, and a character that is no key, are dropped with the tone where
// no field takes them; the keys around them arrive.
TEST(Keyboard, PastesAndCharactersThatAreNoKeysSoundTheToneAndAreDropped) {
  int bells = 0;
  EXPECT_EQ(KeysRead("a\x1b[200~Qs\r\x1b[201~b", {}, &bells), (std::vector<KeyCode>{'a', 'b'}));
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(KeysRead("\xe2\x99\xaa\xe2\x82\xac" "c", {}, &bells), (std::vector<KeyCode>{'c'}));
  EXPECT_EQ(bells, 2);

  ScriptedTerminal terminal;
  terminal.Bytes("\xe2\x99\xaa\x1b[200~12\x1b[201~\x1bq");
  Console console(terminal);
  const InputEvent paste = WaitKeyOrPaste(console);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(paste.kind, InputKind::Paste);
  EXPECT_EQ(paste.text, "12");
  EXPECT_EQ(WaitKeyOrPaste(console).key, key::kEsc);
  EXPECT_EQ(WaitKeyOrPaste(console).key, 'q');
}

}  // namespace
}  // namespace koredit
