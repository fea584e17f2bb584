#include "base/text.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace koredit {
namespace {

TEST(Text, TrimBothRemovesBlanksOnly) {
  EXPECT_EQ(TrimBoth("  12 "), "12");
  EXPECT_EQ(TrimBoth("Side Winder"), "Side Winder");
  EXPECT_EQ(TrimBoth("    "), "");
  EXPECT_EQ(TrimBoth("\t7 "), "\t7");
  EXPECT_EQ(TrimBoth(std::string("\0a\0", 3)), std::string("\0a\0", 3));
}

TEST(Text, PadField3FitsShortNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"7", " 7 "}, {" 5", " 5 "}, {"42", " 42"}, {"100", "100"}, {"-32768", "-32768"}, {"   ", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(PadField3(in), out) << in;
}

// Only a to z and A to Z fold: the bytes beside them in the ASCII table
// ('@' and '`', '[' and '{') differ by the same bit, and code page 437's
// letters (0x81 and 0x9A, u and U with diaeresis) stay apart.
TEST(Text, TheAsciiCaseFoldTouchesLettersOnly) {
  EXPECT_EQ(AsciiUpper('a'), 'A');
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  EXPECT_EQ(AsciiUpper('Q'), 'Q');
  for (const int other : std::initializer_list<int>{'@', '`', '[', '{', '0', 0x81, 0xE1, 0xFF}) {
    const auto byte = static_cast<std::uint8_t>(other);
    EXPECT_EQ(AsciiUpper(byte), byte) << other;
  }
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"kor.exe", "KOR.EXE", true}, {"Weap.Db", "wEAP.dB", true}, {"", "", true},
      {"kor.exe", "kor.exe ", false}, {"@", "`", false}, {"[x]", "{X}", false},
      {"", "", false}, {"weapon", "weapons", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Cp437, EveryCodeHasAGlyphAndTypedGlyphsMapBack) {
  EXPECT_EQ(Cp437ToUnicode(24), U'\u2191');
  EXPECT_EQ(Cp437ToUnicode(25), U'\u2193');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(255), U'\u00A0');
  EXPECT_EQ(Cp437ToUnicode(201), U'\u2554');
  for (int code = 1; code < 256; ++code) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), 130);  // é
  EXPECT_EQ(Cp437ToUtf8(std::string_view("A\x82\xC4\x00\xFE", 5)), "A\u00E9\u2500 \u25A0");
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC').has_value());  // the euro sign has no code
}

TEST(Text, PrintableNameEscapesWhatATerminalWouldObey) {
  const std::pair<std::string, std::string> cases[] = {
      {"kor.exe", "kor.exe"},
      {"Waffen \xC3\xBC\xE2\x82\xAC.txt", "Waffen \xC3\xBC\xE2\x82\xAC.txt"},  // UTF-8 passes
      {"evil\x1B]2;OWNED\x07\x1B[31m.txt", "evil\\e]2;OWNED\\x07\\e[31m.txt"},
      {"a\tb\nc\rd\x7F", "a\\tb\\nc\\rd\\x7f"},
      {"csi\xC2\x9B" "31m", "csi\\x9b31m"},     // a C1 control in UTF-8
      {"raw\x9B" "31m", "raw\\x9b31m"},          // the same byte, not UTF-8
      {"latin1 \xE9t\xE9", "latin1 \\xe9t\\xe9"},  // invalid UTF-8
      {"cut \xE2\x82", "cut \\xe2\\x82"},          // a sequence cut short
      {"over \xC0\xAF", "over \\xc0\\xaf"},        // an overlong slash
      {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      // The invisible characters of format and direction, at both ends of
      // each of their ranges; their neighbours pass.
      {"kor\xE2\x80\xAEtxt.exe", "kor\\u{202E}txt.exe"},
      {"a\xE2\x80\x8B" "b\xE2\x80\x8F" "c", "a\\u{200B}b\\u{200F}c"},
      {"a\xE2\x80\xAA" "b", "a\\u{202A}b"},
      {"a\xE2\x81\xA6" "b\xE2\x81\xA9" "c", "a\\u{2066}b\\u{2069}c"},
      {"a\xE2\x80\x8A" "b\xE2\x80\x90" "c\xE2\x80\xAF" "d\xE2\x81\xAA" "e",
       "a\xE2\x80\x8A" "b\xE2\x80\x90" "c\xE2\x80\xAF" "d\xE2\x81\xAA" "e"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(PrintableName(in), out) << in;
}

// Each form UTF-8 allows, at the edges of its range, and each it does not.
TEST(Text, Utf8SequenceLengthTakesValidUtf8Only) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"A", 1},
      {std::string(1, '\0'), 1},
      {"\x7F", 1},
      {"\xC2\x80", 2},          // U+0080, the least of two bytes
      {"\xDF\xBFx", 2},         // U+07FF
      {"\xE0\xA0\x80", 3},      // U+0800
      {"\xED\x9F\xBF", 3},      // U+D7FF, below the surrogates
      {"\xEE\x80\x80", 3},      // U+E000, above them
      {"\xEF\xBF\xBF", 3},      // U+FFFF
      {"\xF0\x90\x80\x80", 4},  // U+10000
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"", 0},
      {"\x80", 0},              // a continuation byte alone
      {"\xDC" "bel", 0},         // code page 1252's capital U with diaeresis
      {"\xC3", 0},              // cut short
      {"\xE2\x82", 0},
      {"\xC3(", 0},             // no continuation byte
      {"\xC0\x80", 0},          // overlong forms
      {"\xE0\x9F\xBF", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      {"\xED\xA0\x80", 0},      // U+D800 and U+DFFF, the surrogates
      {"\xED\xBF\xBF", 0},
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0},
      {"\xFF", 0},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(Utf8SequenceLength(text), length) << PrintableName(text);
}

TEST(Text, AppendUtf8WritesEachLengthAndReadsBack) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'A', "A"},
      {U'\u00DC', "\xC3\x9C"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\u20AC', "\xE2\x82\xAC"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0001F681', "\xF0\x9F\x9A\x81"},  // a helicopter
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [ch, bytes] : cases) {
    std::string out = "x";
    AppendUtf8(out, ch);
    EXPECT_EQ(out, "x" + bytes) << static_cast<std::uint32_t>(ch);
    EXPECT_EQ(Utf8SequenceLength(bytes), bytes.size()) << static_cast<std::uint32_t>(ch);
  }
  // A surrogate alone gets its three bytes, which do not read as UTF-8.
  std::string surrogate;
  AppendUtf8(surrogate, 0xD83D);
  EXPECT_EQ(surrogate, "\xED\xA0\xBD");
  EXPECT_EQ(Utf8SequenceLength(surrogate), 0u);
}

}  // namespace
}  // namespace koredit
