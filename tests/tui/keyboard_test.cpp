#include "tui/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "tests/scripted_terminal.h"

namespace koredit {
namespace {

// The keys a screen reading Esc bursts so reads from the bytes, until they
// run out.
std::vector<KeyCode> KeysRead(const std::string& bytes, EscBurst escBurst, int* bells = nullptr) {
  ScriptedTerminal terminal;
  terminal.Bytes(bytes);
  Console console(terminal);
  std::vector<KeyCode> keys;
  try {
    for (;;) {
      const InputEvent e = WaitInput(console, escBurst);
      if (e.kind == InputKind::Key) keys.push_back(e.key);
    }
  } catch (const ScriptExhausted&) {
  }
  if (bells != nullptr) *bells = terminal.bells;
  return keys;
}

// Esc and a key in one read: the Alt key for the screens that read extended
// keys, Esc and then the key (neither lost) for the menu and the viewer. A
// key without an Alt form is Esc and the key for both; what says Alt
// outright stays it for both.
TEST(Keyboard, EscBeforeAKeyIsTheAltKeyOrTheTwoKeysAsTheScreenReadsThem) {
  struct Case {
    const char* bytes;
    std::vector<KeyCode> asAltKey;
    std::vector<KeyCode> asTwoKeys;
  };
  const Case cases[] = {
      {"\x1bq", {key::AltKey('q')}, {key::kEsc, 'q'}},
      {"\x1bQ", {key::AltKey('q')}, {key::kEsc, 'Q'}},
      {"\x1br", {key::AltKey('r')}, {key::kEsc, 'r'}},
      {"\x1bg", {key::kAltG}, {key::kEsc, 'g'}},
      {"\x1bn", {key::kAltN}, {key::kEsc, 'n'}},
      {"\x1b" "7", {key::AltKey('7')}, {key::kEsc, '7'}},
      {"\x1b?", {key::kEsc, '?'}, {key::kEsc, '?'}},
      {"\x1b\r", {ScanKey(0x1C)}, {key::kEsc, key::kEnter}},
      {"\x1b\x7f", {ScanKey(0x0E)}, {key::kEsc, key::kBackspace}},
      {"\x1b\x1b[B", {ScanKey(0xA0)}, {key::kEsc, key::kDown}},
      {"\x1b\x1bg", {key::kEsc, key::kAltG}, {key::kEsc, key::kEsc, 'g'}},
      {"\x1bqx\x1bgy", {key::AltKey('q'), 'x', key::kAltG, 'y'}, {key::kEsc, 'q', 'x', key::kEsc, 'g', 'y'}},
      {"\x1b", {key::kEsc}, {key::kEsc}},
      {"\x1b[27;3;103~", {key::kAltG}, {key::kAltG}},  // modifyOtherKeys
      {"\x1b[110;3u", {key::kAltN}, {key::kAltN}},     // CSI u
      {"\x1b[113;3u", {key::AltKey('q')}, {key::AltKey('q')}},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(KeysRead(bytes, EscBurst::kAltKey), c.asAltKey) << testing::PrintToString(bytes);
    EXPECT_EQ(KeysRead(bytes, EscBurst::kTwoKeys), c.asTwoKeys) << testing::PrintToString(bytes);
  }
}

// The key reads of the toolkit: WaitKey and the fields' read take the burst
// as the Alt key; the menu's character read as Esc, then the key, whichever
// read comes next.
TEST(Keyboard, TheMenuReadAloneTakesEscAndAKeyAsTwo) {
  ScriptedTerminal terminal;
  terminal.Bytes("\x1br\x1bx\x1bq\x1bs");
  Console console(terminal);
  EXPECT_EQ(WaitKey(console), key::AltKey('r'));
  EXPECT_EQ(WaitKeyOrPaste(console).key, key::AltKey('x'));
  EXPECT_EQ(ReadMenuChar(console), key::kEsc);
  EXPECT_EQ(ReadMenuChar(console), 'q');
  EXPECT_EQ(ReadMenuChar(console), key::kEsc);
  EXPECT_EQ(WaitKey(console), 's') << "the key split from Esc is read by whichever read comes next";
  EXPECT_FALSE(console.keyAfterEsc);
}

// A paste, and a character that is no key, are dropped with the tone where
// no field takes them; the keys around them arrive.
TEST(Keyboard, PastesAndCharactersThatAreNoKeysSoundTheToneAndAreDropped) {
  int bells = 0;
  EXPECT_EQ(KeysRead("a\x1b[200~Qs\r\x1b[201~b", EscBurst::kTwoKeys, &bells), (std::vector<KeyCode>{'a', 'b'}));
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(KeysRead("\xe2\x99\xaa\xe2\x82\xac" "c", EscBurst::kTwoKeys, &bells), (std::vector<KeyCode>{'c'}));
  EXPECT_EQ(bells, 2);

  ScriptedTerminal terminal;
  terminal.Bytes("\xe2\x99\xaa\x1b[200~12\x1b[201~\x1bq");
  Console console(terminal);
  const InputEvent paste = WaitKeyOrPaste(console);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(paste.kind, InputKind::Paste);
  EXPECT_EQ(paste.text, "12");
  EXPECT_EQ(WaitKeyOrPaste(console).key, key::AltKey('q'));
}

}  // namespace
}  // namespace koredit
