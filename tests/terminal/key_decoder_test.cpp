#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace koredit {
namespace {

std::vector<InputEvent> Drain(KeyDecoder& d) {
  std::vector<InputEvent> out;
  InputEvent e;
  while (TakeEvent(d, e)) out.push_back(e);
  return out;
}

// Feeds the bytes in one piece, lets the Esc timeout run out, and returns
// every event.
std::vector<InputEvent> DecodeAll(KeyDecoder& d, std::string_view bytes) {
  FeedBytes(d, bytes);
  ExpireTimeout(d);
  return Drain(d);
}

std::vector<KeyCode> KeysOf(const std::vector<InputEvent>& events) {
  std::vector<KeyCode> keys;
  for (const InputEvent& e : events) keys.push_back(e.kind == InputKind::Key ? e.key : KeyCode{-1});
  return keys;
}

std::vector<KeyCode> DecodeKeys(KeyDecoder& d, std::string_view bytes) { return KeysOf(DecodeAll(d, bytes)); }

KeyDecoder FallbacksOnly() { return MakeKeyDecoder({}, true); }

// The terminfo key strings of each terminal family (as its entry gives
// them) and what each of the program's keys sends there.
struct Family {
  const char* name;
  std::map<std::string, std::string> terminfo;
  std::vector<std::pair<std::string, KeyCode>> extendedKeys;
};

const std::vector<Family>& Families() {
  static const std::vector<Family> kFamilies = {
      {"xterm",
       {{"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"}, {"khome", "\x1bOH"},
        {"kend", "\x1bOF"}, {"kpp", "\x1b[5~"}, {"knp", "\x1b[6~"}, {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
        {"kf1", "\x1bOP"}, {"kf2", "\x1bOQ"}, {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"},
        {"kbs", "\x7f"}, {"kLFT5", "\x1b[1;5D"}, {"kRIT5", "\x1b[1;5C"}, {"kEND5", "\x1b[1;5F"}, {"kNXT5", "\x1b[6;5~"}},
       {{"\x1bOA", key::kUp}, {"\x1bOB", key::kDown}, {"\x1bOD", key::kLeft}, {"\x1bOC", key::kRight},
        {"\x1b[A", key::kUp}, {"\x1b[D", key::kLeft}, {"\x1b[H", key::kHome}, {"\x1b[F", key::kEnd},
        {"\x1bOH", key::kHome}, {"\x1bOF", key::kEnd}, {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
        {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDelete}, {"\x1bOP", key::kF1}, {"\x1bOQ", key::kF2},
        {"\x1b[21~", key::kF10}, {"\x1b[23~", key::kF11}, {"\x1b[24~", key::kF12}, {"\x1b[1;5D", key::kCtrlLeft},
        {"\x1b[1;5C", key::kCtrlRight}, {"\x1b[1;5F", key::kCtrlEnd}, {"\x1b[6;5~", key::kCtrlPgDn}}},
      {"screen/tmux",
       {{"kcuu1", "\x1bOA"}, {"kcud1", "\x1bOB"}, {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"}, {"khome", "\x1b[1~"},
        {"kend", "\x1b[4~"}, {"kpp", "\x1b[5~"}, {"knp", "\x1b[6~"}, {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
        {"kf1", "\x1bOP"}, {"kf2", "\x1bOQ"}, {"kf10", "\x1b[21~"}, {"kbs", "\x7f"}},
       {{"\x1bOA", key::kUp}, {"\x1bOB", key::kDown}, {"\x1bOD", key::kLeft}, {"\x1bOC", key::kRight},
        {"\x1b[1~", key::kHome}, {"\x1b[4~", key::kEnd}, {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
        {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDelete}, {"\x1bOP", key::kF1}, {"\x1bOQ", key::kF2},
        {"\x1b[21~", key::kF10}, {"\x1b[1;5D", key::kCtrlLeft}, {"\x1b[1;5C", key::kCtrlRight},
        {"\x1b[1;5F", key::kCtrlEnd}, {"\x1b[6;5~", key::kCtrlPgDn}, {"\x1b[1;5H", key::kCtrlHome}}},
      {"rxvt",
       {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kcub1", "\x1b[D"}, {"kcuf1", "\x1b[C"}, {"khome", "\x1b[7~"},
        {"kend", "\x1b[8~"}, {"kpp", "\x1b[5~"}, {"knp", "\x1b[6~"}, {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
        {"kf1", "\x1b[11~"}, {"kf2", "\x1b[12~"}, {"kf10", "\x1b[21~"}, {"kbs", "\x7f"}, {"kLFT5", "\x1bOd"},
        {"kRIT5", "\x1bOc"}, {"kEND5", "\x1b[8^"}, {"kNXT5", "\x1b[6^"}, {"kDN5", "\x1bOb"}},
       {{"\x1b[A", key::kUp}, {"\x1b[B", key::kDown}, {"\x1b[D", key::kLeft}, {"\x1b[C", key::kRight},
        {"\x1b[7~", key::kHome}, {"\x1b[8~", key::kEnd}, {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
        {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDelete}, {"\x1b[11~", key::kF1}, {"\x1b[12~", key::kF2},
        {"\x1b[21~", key::kF10}, {"\x1bOd", key::kCtrlLeft}, {"\x1bOc", key::kCtrlRight}, {"\x1b[8^", key::kCtrlEnd},
        {"\x1b[6^", key::kCtrlPgDn}, {"\x1bOb", key::kCtrlDown}, {"\x1b[7^", key::kCtrlHome}}},
      {"linux",
       {{"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kcub1", "\x1b[D"}, {"kcuf1", "\x1b[C"}, {"khome", "\x1b[1~"},
        {"kend", "\x1b[4~"}, {"kpp", "\x1b[5~"}, {"knp", "\x1b[6~"}, {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
        {"kf1", "\x1b[[A"}, {"kf2", "\x1b[[B"}, {"kf5", "\x1b[[E"}, {"kf10", "\x1b[21~"}, {"kbs", "\x7f"}},
       {{"\x1b[A", key::kUp}, {"\x1b[B", key::kDown}, {"\x1b[D", key::kLeft}, {"\x1b[C", key::kRight},
        {"\x1b[1~", key::kHome}, {"\x1b[4~", key::kEnd}, {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
        {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDelete}, {"\x1b[[A", key::kF1}, {"\x1b[[B", key::kF2},
        {"\x1b[[E", key::kF5}, {"\x1b[21~", key::kF10}}},
  };
  return kFamilies;
}

// The ordinary keys of the program's key table, the same on every terminal.
const std::vector<std::pair<std::string, KeyCode>>& OrdinaryKeys() {
  static const std::vector<std::pair<std::string, KeyCode>> kKeys = {
      {"\x7f", key::kBackspace}, {"\x08", key::kBackspace}, {"\t", key::kTab},     {"\n", key::kCtrlEnter},
      {"\r", key::kEnter},       {"\x11", key::kCtrlQ},     {"\x19", key::kCtrlY},  {"\x13", 19},
      {"\x1a", 26},              {"#", '#'},                {"+", '+'},             {"-", '-'},
      {"R", 'R'},                {"S", 'S'},                {"_", '_'},             {"`", '`'},
      {"r", 'r'},                {"s", 's'},                {"~", '~'},             {"\x1bg", key::kAltG},
      {"\x1bn", key::kAltN},     {"\x1b", key::kEsc},
  };
  return kKeys;
}

KeyDecoder DecoderFor(const Family& f) {
  return MakeKeyDecoder(KeyTableFromTerminfo([&](const char* cap) -> const char* {
                          const auto it = f.terminfo.find(cap);
                          return it == f.terminfo.end() ? nullptr : it->second.c_str();
                        }),
                        true);
}

TEST(KeyDecoder, EveryKeyOfEachTerminalFamilyWithAndWithoutItsTerminfo) {
  for (const Family& f : Families()) {
    for (bool withTerminfo : {true, false}) {
      KeyDecoder d = withTerminfo ? DecoderFor(f) : FallbacksOnly();
      auto all = f.extendedKeys;
      all.insert(all.end(), OrdinaryKeys().begin(), OrdinaryKeys().end());
      for (const auto& [bytes, expected] : all) {
        // Each key alone, then followed by a letter, which must survive.
        EXPECT_EQ(DecodeKeys(d, bytes), std::vector<KeyCode>{expected})
            << f.name << (withTerminfo ? " terminfo" : " built-in") << " bytes " << testing::PrintToString(bytes);
        if (bytes != "\x1b") {
          EXPECT_EQ(DecodeKeys(d, bytes + "x"), (std::vector<KeyCode>{expected, 'x'}))
              << f.name << " bytes " << testing::PrintToString(bytes);
        }
      }
    }
  }
}

TEST(KeyDecoder, SequencesSplitIntoSingleBytesDecodeTheSame) {
  for (const Family& f : Families()) {
    KeyDecoder d = DecoderFor(f);
    for (const auto& [bytes, expected] : f.extendedKeys) {
      for (char b : bytes) {
        EXPECT_TRUE(Drain(d).empty()) << f.name << " " << testing::PrintToString(bytes);
        FeedBytes(d, std::string_view(&b, 1));
      }
      EXPECT_EQ(KeysOf(Drain(d)), std::vector<KeyCode>{expected}) << f.name << " " << testing::PrintToString(bytes);
      EXPECT_FALSE(AwaitsMoreBytes(d));
    }
  }
}

TEST(KeyDecoder, CtrlEnterInModifyOtherKeysAndCsiUForms) {
  KeyDecoder d = FallbacksOnly();
  EXPECT_EQ(DecodeKeys(d, "\x1b[27;5;13~"), std::vector<KeyCode>{key::kCtrlEnter});
  EXPECT_EQ(DecodeKeys(d, "\x1b[13;5u"), std::vector<KeyCode>{key::kCtrlEnter});
  // Shift+Enter and plain Enter in those forms stay Enter.
  EXPECT_EQ(DecodeKeys(d, "\x1b[27;2;13~"), std::vector<KeyCode>{key::kEnter});
  EXPECT_EQ(DecodeKeys(d, "\x1b[13u"), std::vector<KeyCode>{key::kEnter});
}

TEST(KeyDecoder, OtherKeysWithModifiersInBothForms) {
  KeyDecoder d = FallbacksOnly();
  const std::vector<std::pair<std::string, KeyCode>> cases = {
      {"\x1b[27;3;103~", key::kAltG},  // Alt+g
      {"\x1b[110;3u", key::kAltN},     // Alt+n
      {"\x1b[27;4;71~", key::kAltG},   // Alt+Shift+G
      {"\x1b[27;5;113~", key::kCtrlQ}, // Ctrl+q
      {"\x1b[121;5u", key::kCtrlY},    // Ctrl+y
      {"\x1b[27;5;121~", key::kCtrlY}, // Ctrl+y
      {"\x1b[122;5u", key::kCtrlZ},    // Ctrl+z
      {"\x1b[27;5;122~", key::kCtrlZ}, // Ctrl+z
      {"\x1a", key::kCtrlZ},           // Ctrl+Z as the terminal sends it in raw mode
      {"\x19", key::kCtrlY},
      {"\x1b[27;5;9~", ScanKey(0x94)}, // Ctrl+Tab
      {"\x1b[9;2u", ScanKey(0x0F)},    // Shift+Tab
      {"\x1b[97;2u", 'A'},             // Shift+a
      {"\x1b[127u", key::kBackspace},
      {"\x1b[27u", key::kEsc},
      {"\x1b[233u", 130},              // é
      {"\x1b[57399u", -1},             // a keypad key of the CSI u protocol: nothing
  };
  for (const auto& [bytes, expected] : cases) {
    const std::vector<KeyCode> want = expected == -1 ? std::vector<KeyCode>{} : std::vector<KeyCode>{expected};
    EXPECT_EQ(DecodeKeys(d, bytes), want) << testing::PrintToString(bytes);
  }
  // Ctrl+C reported as a modified key is still the break.
  const std::vector<InputEvent> events = DecodeAll(d, "\x1b[99;5u");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputKind::Break);
}

TEST(KeyDecoder, ModifiedCursorAndFunctionKeysGiveThePcScanCodes) {
  KeyDecoder d = FallbacksOnly();
  const std::vector<std::pair<std::string, KeyCode>> cases = {
      {"\x1b[1;5A", key::kCtrlUp},      {"\x1b[1;5B", key::kCtrlDown},   {"\x1b[5;5~", key::kCtrlPgUp},
      {"\x1b[3;5~", key::kCtrlDelete},  {"\x1b[2;5~", key::kCtrlInsert}, {"\x1b[1;2D", key::kLeft},
      {"\x1b[1;3C", ScanKey(0x9D)},     {"\x1b[1;7D", key::kCtrlLeft},   {"\x1b[1;2P", ScanKey(0x54)},
      {"\x1b[1;5P", ScanKey(0x5E)},     {"\x1b[21;3~", ScanKey(0x71)},   {"\x1b[24;5~", ScanKey(0x8A)},
      {"\x1b[Z", ScanKey(0x0F)},        {"\x1b[d", key::kLeft},          {"\x1b[2$", key::kInsert},
      {"\x1bO5D", key::kCtrlLeft},      {"\x1bOM", key::kEnter},         {"\x1bOk", '+'},
      {"\x1bOm", '-'},                  {"\x1bOp", '0'},
      // The older xterm form, modifyCursorKeys 0: the modifier alone.
      {"\x1b[5D", key::kCtrlLeft},      {"\x1b[5C", key::kCtrlRight},   {"\x1b[5A", key::kCtrlUp},
      {"\x1b[5B", key::kCtrlDown},      {"\x1b[5H", key::kCtrlHome},    {"\x1b[5F", key::kCtrlEnd},
      {"\x1b[3D", ScanKey(0x9B)},       {"\x1b[2C", key::kRight},       {"\x1b[1D", key::kLeft},
  };
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(DecodeKeys(d, bytes), std::vector<KeyCode>{expected}) << testing::PrintToString(bytes);
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeoutThenIsEsc) {
  KeyDecoder d = FallbacksOnly();
  FeedBytes(d, "\x1b");
  EXPECT_TRUE(Drain(d).empty());
  EXPECT_TRUE(AwaitsMoreBytes(d));
  ExpireTimeout(d);
  EXPECT_EQ(KeysOf(Drain(d)), std::vector<KeyCode>{key::kEsc});
  EXPECT_FALSE(AwaitsMoreBytes(d));

  // A letter after the timeout is a key of its own, not Alt.
  FeedBytes(d, "\x1b");
  ExpireTimeout(d);
  FeedBytes(d, "g");
  EXPECT_EQ(KeysOf(Drain(d)), (std::vector<KeyCode>{key::kEsc, 'g'}));

  // Esc Esc: both wait, as the second may begin a key's sequence.
  FeedBytes(d, "\x1b\x1b");
  EXPECT_TRUE(Drain(d).empty());
  ExpireTimeout(d);
  EXPECT_EQ(KeysOf(Drain(d)), (std::vector<KeyCode>{key::kEsc, key::kEsc}));

  // Esc before a control key is Esc, then that key.
  EXPECT_EQ(DecodeKeys(d, "\x1b\x11"), (std::vector<KeyCode>{key::kEsc, key::kCtrlQ}));
}

// Esc and a key in one read is Alt with that key where the PC has that Alt
// key, the key kept beside it for the screen to choose; otherwise the two
// keys. The forms that say Alt outright keep nothing beside it.
TEST(KeyDecoder, EscPrefixIsAltWithTheKeyItCameBeforeKeptBesideIt) {
  struct Case {
    std::string bytes;
    std::vector<KeyCode> keys;
    KeyCode afterEsc;  // of the first event
  };
  const Case cases[] = {
      {"\x1bG", {key::kAltG}, 'G'},
      {"\x1bq", {key::AltKey('q')}, 'q'},
      {"\x1b" "1", {ScanKey(0x78)}, '1'},
      {"\x1b\r", {ScanKey(0x1C)}, key::kEnter},
      {"\x1b\x7f", {ScanKey(0x0E)}, key::kBackspace},
      {"\x1bO", {key::AltKey('o')}, 'O'},  // Esc O, and the timeout
      // No Alt form on the PC: Esc, then the key.
      {"\x1b!a", {key::kEsc, '!', 'a'}, 0},
      {"\x1b?", {key::kEsc, '?'}, 0},
      {"\x1b\xc3\xa9", {key::kEsc, 130}, 0},
      {"\x1b[27;3;103~", {key::kAltG}, 0},
      {"\x1b[110;3u", {key::kAltN}, 0},
  };
  for (const Case& c : cases) {
    KeyDecoder d = FallbacksOnly();
    const std::vector<InputEvent> events = DecodeAll(d, c.bytes);
    EXPECT_EQ(KeysOf(events), c.keys) << testing::PrintToString(c.bytes);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].afterEsc, c.afterEsc) << testing::PrintToString(c.bytes);
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i].afterEsc, 0);
  }
}

// rxvt sends Alt with a cursor or function key as Esc and then the key's
// own sequence, as an Esc typed just before the key also does: that is the
// key with Alt, the key kept beside it. A key without an Alt form (one with
// Ctrl, the keypad's +) is the Esc key and then the key.
TEST(KeyDecoder, EscBeforeAWholeKeySequenceIsThatKeyWithAlt) {
  struct Case {
    std::string bytes;
    std::vector<KeyCode> keys;
    KeyCode afterEsc;
  };
  const Case cases[] = {
      {"\x1b\x1b[A", {ScanKey(0x98)}, key::kUp},      {"\x1b\x1b[D", {ScanKey(0x9B)}, key::kLeft},
      {"\x1b\x1b[7~", {ScanKey(0x97)}, key::kHome},   {"\x1b\x1b[6~", {ScanKey(0xA1)}, key::kPgDn},
      {"\x1b\x1b[11~", {ScanKey(0x68)}, key::kF1},    {"\x1b\x1b[21~", {ScanKey(0x71)}, key::kF10},
      {"\x1b\x1bOM", {ScanKey(0x1C)}, key::kEnter},   {"\x1b\x1bOd", {key::kEsc, key::kCtrlLeft}, 0},
      {"\x1b\x1b[6^", {key::kEsc, key::kCtrlPgDn}, 0}, {"\x1b\x1bOk", {key::kEsc, '+'}, 0},
  };
  for (const Family& f : Families()) {
    KeyDecoder d = DecoderFor(f);
    for (const auto& [bytes, keys, afterEsc] : cases) {
      std::vector<KeyCode> withX = keys;
      withX.push_back('x');
      const std::vector<InputEvent> events = DecodeAll(d, bytes + "x");
      EXPECT_EQ(KeysOf(events), withX) << f.name << " " << testing::PrintToString(bytes);
      EXPECT_EQ(events[0].afterEsc, afterEsc) << f.name << " " << testing::PrintToString(bytes);
      for (char b : bytes) FeedBytes(d, std::string_view(&b, 1));
      EXPECT_EQ(KeysOf(Drain(d)), keys) << f.name << " split " << testing::PrintToString(bytes);
      EXPECT_FALSE(AwaitsMoreBytes(d));
    }
    // Esc before anything else is still the Esc key.
    EXPECT_EQ(DecodeKeys(d, "\x1b\x1bg"), (std::vector<KeyCode>{key::kEsc, key::kAltG})) << f.name;
    EXPECT_EQ(DecodeKeys(d, "\x1b\x1bO"), (std::vector<KeyCode>{key::kEsc, key::AltKey('o')})) << f.name;
    EXPECT_EQ(DecodeKeys(d, "\x1b\x1b\x1b"), (std::vector<KeyCode>{key::kEsc, key::kEsc, key::kEsc})) << f.name;
  }
}

TEST(KeyDecoder, NonAsciiCharactersBecomeTheirCodePage437Codes) {
  KeyDecoder d = FallbacksOnly();
  EXPECT_EQ(DecodeKeys(d, "\xc3\xa9"), std::vector<KeyCode>{130});           // é
  EXPECT_EQ(DecodeKeys(d, "\xc3\x87\xc2\xa3"), (std::vector<KeyCode>{128, 156}));  // Ç £
  EXPECT_EQ(DecodeKeys(d, "\xe2\x95\x90"), std::vector<KeyCode>{205});       // ═
  EXPECT_EQ(DecodeKeys(d, "\xe2\x82\xac"), std::vector<KeyCode>{kUnmappedCharKey});  // €
  EXPECT_EQ(DecodeKeys(d, "\xf0\x9f\x98\x80"), std::vector<KeyCode>{kUnmappedCharKey});
  // Characters whose code is a control code are no keys: not Enter, Esc,
  // Ctrl+J or Ctrl+A, typed or reported in the CSI u form.
  for (const std::string glyph : {"\xe2\x99\xaa", "\xe2\x86\x90", "\xe2\x97\x99", "\xe2\x98\xba", "\xe2\x96\xbc",
                                  "\x1b[9834u", "\x1b[8592u"})
    EXPECT_EQ(DecodeKeys(d, glyph), std::vector<KeyCode>{kUnmappedCharKey}) << testing::PrintToString(glyph);
  EXPECT_EQ(DecodeKeys(d, "\xe2\x8c\x82"), std::vector<KeyCode>{127});  // ⌂ is a character
  // The unmapped key is one no screen takes as a character.
  EXPECT_EQ(kUnmappedCharKey & 0xFF, 0);
  EXPECT_LT(kUnmappedCharKey, 32);

  // Byte by byte, the character waits for its last byte.
  FeedBytes(d, "\xc3");
  EXPECT_TRUE(AwaitsMoreBytes(d));
  EXPECT_TRUE(Drain(d).empty());
  FeedBytes(d, "\xa9");
  EXPECT_EQ(KeysOf(Drain(d)), std::vector<KeyCode>{130});

  KeyDecoder latin1 = MakeKeyDecoder({}, false);
  EXPECT_EQ(DecodeKeys(latin1, "\xe9"), std::vector<KeyCode>{130});
}

TEST(KeyDecoder, MouseReports) {
  KeyDecoder d = FallbacksOnly();
  std::vector<InputEvent> e = DecodeAll(d, "\x1b[<0;10;5M\x1b[<0;11;6m");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, InputKind::MousePress);
  EXPECT_EQ(e[0].row, 5);
  EXPECT_EQ(e[0].col, 10);
  EXPECT_EQ(e[1].kind, InputKind::MouseRelease);
  EXPECT_EQ(e[1].row, 6);
  EXPECT_EQ(e[1].col, 11);

  // Right button, the sideways wheel and motion are passed over; the key
  // after them stays.
  EXPECT_EQ(DecodeKeys(d, "\x1b[<2;1;1M\x1b[<66;3;3M\x1b[<32;4;4Mq"), std::vector<KeyCode>{'q'});

  // The old form: CSI M and three bytes of 32 + value.
  e = DecodeAll(d, "\x1b[M !#\x1b[M#!#");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, InputKind::MousePress);
  EXPECT_EQ(e[0].col, 1);
  EXPECT_EQ(e[0].row, 3);
  EXPECT_EQ(e[1].kind, InputKind::MouseRelease);
}

// Every kind of mouse report in both forms: what it gives, and that nothing
// of it is read as keys (the "q" after each must be the only key).
TEST(KeyDecoder, MouseReportsOfEachButtonInBothForms) {
  struct Case {
    const char* name;
    std::string bytes;
    InputKind kind;  // Key: the report gives no event
    int row;
    int col;
  };
  const Case cases[] = {
      {"SGR left press", "\x1b[<0;12;7M", InputKind::MousePress, 7, 12},
      {"SGR left release", "\x1b[<0;12;7m", InputKind::MouseRelease, 7, 12},
      {"SGR left press with Ctrl", "\x1b[<16;3;4M", InputKind::MousePress, 4, 3},
      {"SGR wheel up", "\x1b[<64;40;10M", InputKind::WheelUp, 10, 40},
      {"SGR wheel down with Shift", "\x1b[<69;40;10M", InputKind::WheelDown, 10, 40},
      {"SGR past column 223", "\x1b[<0;300;2M", InputKind::MousePress, 2, 300},
      {"SGR middle press", "\x1b[<1;5;5M", InputKind::Key, 0, 0},
      {"SGR right press", "\x1b[<2;5;5M", InputKind::Key, 0, 0},
      {"SGR right release", "\x1b[<2;5;5m", InputKind::Key, 0, 0},
      {"SGR drag with the left button", "\x1b[<32;6;5M", InputKind::Key, 0, 0},
      {"SGR motion with no button", "\x1b[<35;6;5M", InputKind::Key, 0, 0},
      {"SGR wheel sideways", "\x1b[<67;6;5M", InputKind::Key, 0, 0},
      {"SGR button 8", "\x1b[<128;6;5M", InputKind::Key, 0, 0},
      {"SGR off any screen", "\x1b[<0;10001;5M", InputKind::Key, 0, 0},
      {"SGR row 0", "\x1b[<0;5;0M", InputKind::Key, 0, 0},
      {"SGR too few numbers", "\x1b[<0;5M", InputKind::Key, 0, 0},
      {"X10 left press", "\x1b[M *'", InputKind::MousePress, 7, 10},
      {"X10 release", "\x1b[M#*'", InputKind::MouseRelease, 7, 10},
      {"X10 wheel up", "\x1b[M`!!", InputKind::WheelUp, 1, 1},
      {"X10 wheel down", "\x1b[Ma!!", InputKind::WheelDown, 1, 1},
      {"X10 column 96, a byte above 127", "\x1b[M \x80!", InputKind::MousePress, 1, 96},
      {"X10 middle press", "\x1b[M!!!", InputKind::Key, 0, 0},
      {"X10 right press", "\x1b[M\"!!", InputKind::Key, 0, 0},
      {"X10 drag", "\x1b[M@!!", InputKind::Key, 0, 0},
      {"X10 column 0", "\x1b[M  !", InputKind::Key, 0, 0},
  };
  for (const Case& c : cases) {
    for (bool utf8 : {true, false}) {
      KeyDecoder d = MakeKeyDecoder({}, utf8);
      const std::vector<InputEvent> e = DecodeAll(d, c.bytes + "q");
      const std::size_t reported = c.kind == InputKind::Key ? 0 : 1;
      ASSERT_EQ(e.size(), reported + 1) << c.name;
      if (reported == 1) {
        EXPECT_EQ(e[0].kind, c.kind) << c.name;
        EXPECT_EQ(e[0].row, c.row) << c.name;
        EXPECT_EQ(e[0].col, c.col) << c.name;
        EXPECT_EQ(e[0].key, 0) << c.name;
      }
      EXPECT_EQ(e.back().kind, InputKind::Key) << c.name;
      EXPECT_EQ(e.back().key, 'q') << c.name;
    }
  }
}

// A report cut anywhere into two reads decodes as in one piece; cut short
// after its Esc [ when the Esc timeout runs out, it is dropped whole, none
// of it as keys (a lone Esc is the Esc key).
TEST(KeyDecoder, MouseReportsCutIntoReads) {
  for (const std::string report : {"\x1b[<64;40;10M", "\x1b[<0;12;7m", "\x1b[Ma!!", "\x1b[M \x80!"}) {
    for (std::size_t cut = 1; cut < report.size(); ++cut) {
      KeyDecoder d = FallbacksOnly();
      FeedBytes(d, report.substr(0, cut));
      EXPECT_TRUE(Drain(d).empty());
      FeedBytes(d, report.substr(cut));
      const std::vector<InputEvent> e = Drain(d);
      ASSERT_EQ(e.size(), 1u) << testing::PrintToString(report) << " cut at " << cut;
      EXPECT_NE(e[0].kind, InputKind::Key);

      if (cut < 2) continue;
      KeyDecoder cutShort = FallbacksOnly();
      FeedBytes(cutShort, report.substr(0, cut));
      ExpireTimeout(cutShort);
      EXPECT_EQ(DecodeKeys(cutShort, "q"), std::vector<KeyCode>{'q'}) << testing::PrintToString(report) << " cut at " << cut;
    }
  }
}

TEST(KeyDecoder, GarbageIsDroppedAndTheKeysAfterItArrive) {
  KeyDecoder d = FallbacksOnly();
  const std::vector<std::pair<std::string, std::vector<KeyCode>>> cases = {
      {"\x1b[999;999;999zQ", {'Q'}},              // unknown final byte
      {"\x1b[?1;2cQ", {'Q'}},                     // a terminal's answer, not a key
      {"\x1b[12\x01Q", {1, 'Q'}},                 // a control byte breaks the sequence
      {"\x1b[1;5\x1b[A", {key::kUp}},             // an Esc breaks it too
      {"\x1bOzQ", {'Q'}},                         // unknown SS3 key
      {"\x1b[99~Q", {'Q'}},                       // unknown editing key number
      {"\xffQ", {'Q'}},                           // a byte that starts no character
      {"\xc3Q", {'Q'}},                           // a character cut short
      {"\xed\xa0\x80Q", {'Q'}},                   // a surrogate
      {"\x1b[" + std::string(200, '1') + "~Q", {'Q'}},  // too long: it goes final byte and all
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(DecodeKeys(d, bytes), expected) << testing::PrintToString(bytes);
    EXPECT_FALSE(AwaitsMoreBytes(d));
  }
  // An unfinished sequence when the timeout runs out is dropped.
  FeedBytes(d, "\x1b[1;5");
  EXPECT_TRUE(AwaitsMoreBytes(d));
  ExpireTimeout(d);
  EXPECT_TRUE(Drain(d).empty());
  EXPECT_EQ(DecodeKeys(d, "a"), std::vector<KeyCode>{'a'});
}

// Sequences longer than any real one, cut into reads of many sizes: a read
// that ends past the 48th byte must not let the rest of the sequence through
// as typed keys.
TEST(KeyDecoder, OverlongSequencesDecodeTheSameHoweverTheBytesAreCutIntoReads) {
  const std::vector<std::pair<std::string, std::vector<KeyCode>>> cases = {
      {"\x1b[" + std::string(60, '1') + "AQ", {'Q'}},
      {"\x1b[<" + std::string(300, '0') + ";1;1MQ", {'Q'}},
      {"\x1bO" + std::string(70, '5') + "DQ", {'Q'}},
      {"\x1b\x1b[" + std::string(100, '2') + "~Q", {key::kEsc, 'Q'}},
      // A parameter byte after intermediate ones breaks the sequence, also
      // after floods of both.
      {"\x1b[" + std::string(300, '1') + std::string(200, ' ') + "5Q", {'5', 'Q'}},
  };
  for (const auto& [bytes, expected] : cases) {
    KeyDecoder d = FallbacksOnly();
    EXPECT_EQ(DecodeKeys(d, bytes), expected) << "in one piece: " << testing::PrintToString(bytes);
    // The last size reads all but the last two bytes at once.
    for (const std::size_t read : {std::size_t{1}, std::size_t{7}, std::size_t{48}, std::size_t{49}, std::size_t{50},
                                   std::size_t{97}, std::size_t{256}, bytes.size() - 2}) {
      for (std::size_t pos = 0; pos < bytes.size(); pos += read) FeedBytes(d, std::string_view(bytes).substr(pos, read));
      EXPECT_EQ(KeysOf(Drain(d)), expected) << "reads of " << read << ": " << testing::PrintToString(bytes);
      EXPECT_FALSE(AwaitsMoreBytes(d));
    }
  }
}

TEST(KeyDecoder, CtrlCIsTheBreakAndCanBeTakenFromAmongTypedKeys) {
  KeyDecoder d = FallbacksOnly();
  FeedBytes(d, "ab\x03" "c");
  EXPECT_TRUE(TakeBreakEvent(d));
  EXPECT_FALSE(TakeBreakEvent(d));
  EXPECT_EQ(KeysOf(Drain(d)), (std::vector<KeyCode>{'a', 'b', 'c'}));

  // A break taken in its turn is not taken again; one left after the
  // others are dropped still is.
  FeedBytes(d, "\x03" "a\x03");
  InputEvent first;
  ASSERT_TRUE(TakeEvent(d, first));
  EXPECT_EQ(first.kind, InputKind::Break);
  DropAllButBreaks(d);
  EXPECT_TRUE(TakeBreakEvent(d));
  EXPECT_FALSE(TakeBreakEvent(d));
  EXPECT_TRUE(Drain(d).empty());
  FeedBytes(d, "ab");
  DropAllButBreaks(d);
  EXPECT_TRUE(Drain(d).empty());

  const std::vector<InputEvent> e = DecodeAll(d, "\x03");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, InputKind::Break);

  FeedBytes(d, "x\x1b");
  ClearInput(d);
  EXPECT_FALSE(AwaitsMoreBytes(d));
  EXPECT_TRUE(Drain(d).empty());
}

// A bracketed paste is one event of the characters it holds, whatever they
// are; the keys around it stay keys.
TEST(KeyDecoder, APasteIsOneEventOfItsTypableCharacters) {
  struct Case {
    const char* name;
    std::string pasted;
    std::string text;
    bool cut = false;
  };
  const Case cases[] = {
      {.name = "letters", .pasted = "Qs", .text = "Qs"},
      {.name = "line ends and a tab", .pasted = "ab\r\ncd\tx", .text = "abcdx", .cut = true},
      {.name = "code page 437 characters", .pasted = "\xc3\xa9\xe2\x95\x90 \xe2\x8c\x82", .text = "\x82\xcd \x7f"},
      {.name = "no code, or a control code", .pasted = "a\xe2\x82\xac\xe2\x99\xaa\xff" "b", .text = "ab", .cut = true},
      {.name = "the break and keys' sequences", .pasted = "\x03\x1b[A\x1bq\x1b[200~", .text = "[Aq[200~", .cut = true},
      {.name = "longer than is kept", .pasted = std::string(1000, 'x'), .text = std::string(kPasteKept, 'x'),
          .cut = true},
      {.name = "nothing", .pasted = "", .text = ""},
  };
  for (const Case& c : cases) {
    const std::string bytes = "1\x1b[200~" + c.pasted + "\x1b[201~2";
    KeyDecoder d = FallbacksOnly();
    std::vector<InputEvent> in = DecodeAll(d, bytes);
    // After its start mark, fed a byte at a time with the Esc timeout
    // running out after each.
    KeyDecoder slow = FallbacksOnly();
    FeedBytes(slow, "1\x1b[200~");
    std::vector<InputEvent> bytewise = Drain(slow);
    for (char b : bytes.substr(7)) {
      FeedBytes(slow, std::string_view(&b, 1));
      ExpireTimeout(slow);
      for (const InputEvent& e : Drain(slow)) bytewise.push_back(e);
    }
    for (const std::vector<InputEvent>* events : {&in, &bytewise}) {
      ASSERT_EQ(events->size(), 3u) << c.name;
      EXPECT_EQ((*events)[0].key, '1') << c.name;
      EXPECT_EQ((*events)[1].kind, InputKind::Paste) << c.name;
      EXPECT_EQ((*events)[1].text, c.text) << c.name;
      EXPECT_EQ((*events)[1].pasteCut, c.cut) << c.name;
      EXPECT_EQ((*events)[2].key, '2') << c.name;
    }
  }
}

TEST(KeyDecoder, APasteWaitsForItsEndHoweverLongAndKeepsLittle) {
  KeyDecoder d = FallbacksOnly();
  FeedBytes(d, "\x1b[200~");
  const std::string chunk(4096, 'k');
  for (int i = 0; i < 512; ++i) {
    FeedBytes(d, chunk);
    ExpireTimeout(d);
  }
  // Two megabytes in, nothing decided, nothing waiting but the paste.
  EXPECT_TRUE(Drain(d).empty());
  EXPECT_FALSE(AwaitsMoreBytes(d));
  EXPECT_TRUE(d.pending.empty());
  EXPECT_EQ(d.paste.text.size(), kPasteKept);
  // The end mark cut anywhere, the timeout between the two parts.
  FeedBytes(d, "\x1b[20");
  ExpireTimeout(d);
  FeedBytes(d, "1~q");
  const std::vector<InputEvent> e = Drain(d);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, InputKind::Paste);
  EXPECT_EQ(e[0].text, std::string(kPasteKept, 'k'));
  EXPECT_EQ(e[1].key, 'q');
  // An end mark without a start is dropped, as an unknown key.
  EXPECT_EQ(DecodeKeys(d, "\x1b[201~q"), std::vector<KeyCode>{'q'});
}

// Inside a paste Ctrl+C is text; once the paste has stalled, ended where it
// stands, the next Ctrl+C is the break again.
TEST(KeyDecoder, AStalledPasteEndsAndTheKeysAfterItAreKeys) {
  KeyDecoder d = FallbacksOnly();
  FeedBytes(d, "\x1b[200~ab\x03\x1b[20");
  EXPECT_TRUE(Drain(d).empty());
  EndStalledPaste(d);
  FeedBytes(d, "\x03");
  const std::vector<InputEvent> e = Drain(d);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, InputKind::Paste);
  EXPECT_EQ(e[0].text, "ab");
  EXPECT_TRUE(e[0].pasteCut);
  EXPECT_EQ(e[1].kind, InputKind::Break);
  // Outside a paste it changes nothing.
  FeedBytes(d, "x");
  EndStalledPaste(d);
  EXPECT_EQ(DecodeKeys(d, "y"), (std::vector<KeyCode>{'x', 'y'}));
}

TEST(KeyDecoder, TerminfoTableKeepsOnlyStringsThatCannotEatTypedText) {
  const std::map<std::string, const char*> caps = {
      {"kcuu1", "\x1b[A"}, {"kcud1", "x"}, {"kbs", "\x08"}, {"khome", "\x1b"}, {"kend", ""}};
  const std::vector<KeySequence> table = KeyTableFromTerminfo([&](const char* cap) -> const char* {
    const auto it = caps.find(cap);
    return it == caps.end() ? nullptr : it->second;
  });
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].bytes, "\x1b[A");
  EXPECT_EQ(table[0].key, key::kUp);
  EXPECT_EQ(table[1].bytes, "\x08");
  EXPECT_EQ(table[1].key, key::kBackspace);

  // The terminal's own meaning of a sequence goes before the built-in one.
  KeyDecoder d = MakeKeyDecoder({KeySequence{"\x1b[4~", key::kCtrlEnd}}, true);
  EXPECT_EQ(DecodeKeys(d, "\x1b[4~"), std::vector<KeyCode>{key::kCtrlEnd});
}

}  // namespace
}  // namespace koredit
