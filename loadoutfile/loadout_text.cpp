#include "loadoutfile/loadout_text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "base/cp437.h"
#include "base/text.h"
#include "weapondb/weapon_codes.h"
#include "weapondb/weapon_names.h"

namespace koredit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
static_assert(kUtf16LeMark.size() == kUtf16BeMark.size());
constexpr std::string_view kVersionLineStart = "# koredit loadout ";
// The section of weapon names, after the helicopters'.
constexpr char kNamesHeading[] = "Names";

// Where a slot line's columns start when the writer lays them out: wide
// enough for "13", "code -32768", "rounds -32768" and "shots 255" with two
// blanks after each.
constexpr std::size_t kSlotNumberWidth = 4;
constexpr std::size_t kWeaponFieldWidth = 13;
constexpr std::size_t kRoundsFieldWidth = 15;
constexpr std::size_t kShotsFieldWidth = 11;

// Numbers are held at this size, so a thousand digits overflow nothing and
// still fall outside every range.
constexpr int kFarOutside = 1'000'000;

// A token echoed in a message is shown whole up to this length, else cut to
// its first kCutTokenBytes.
constexpr std::size_t kShownTokenBytes = 24;
constexpr std::size_t kCutTokenBytes = 20;

// How a file's text is stored. Windows' editors save UTF-16 with a
// byte-order mark (Notepad's "Unicode"; Windows PowerShell's > and Out-File),
// which tells it from UTF-8, with or without a mark of its own.
enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };

Encoding EncodingOf(std::string_view bytes) {
  if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return Encoding::kUtf16Le;
  if (bytes.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) return Encoding::kUtf16Be;
  return Encoding::kUtf8;
}

// UTF-16 text after its byte-order mark, in UTF-8. A surrogate without its
// pair keeps its place as the three bytes UTF-8 would give it, which are not
// valid UTF-8, so that the line holding it can be told; an odd last byte is
// left out for the caller to tell.
std::string Utf16ToUtf8(std::string_view bytes, Encoding encoding) {
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return encoding == Encoding::kUtf16Be ? char32_t{first} << 8 | second : char32_t{second} << 8 | first;
  };
  std::string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}

// The offset of the first byte of text that is not part of valid UTF-8.
std::optional<std::size_t> FirstNotUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

// A column counted in bytes of a line's UTF-8 as the same column counted in
// UTF-16 units: one for each character, two for one past U+FFFF (whose
// UTF-8 starts with F0 to F4).
int Utf16Column(std::string_view line, int column) {
  const std::size_t before = std::min(static_cast<std::size_t>(column - 1), line.size());
  int units = 1;
  for (const char c : line.substr(0, before)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The column of the byte at offset in its line.
int ColumnAt(std::size_t offset) {
  return offset >= static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(offset) + 1;
}

// A token from the file as a message shows it: control bytes as '?' so the
// message cannot move the user's cursor, and a long token cut short.
std::string Shown(std::string_view token) {
  std::string_view part = token;
  bool cut = false;
  if (part.size() > kShownTokenBytes) {
    std::size_t keep = kCutTokenBytes;
    while (keep > 0 && (static_cast<unsigned char>(part[keep]) & 0xC0) == 0x80) --keep;  // not inside a UTF-8 character
    part = part.substr(0, keep);
    cut = true;
  }
  std::string out = PrintableName(part);
  if (cut) out += "...";
  return out;
}

// The value of a run of digits, held at kFarOutside; nullopt unless the text
// is digits only.
std::optional<int> DigitsValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = std::min(value * 10 + (c - '0'), kFarOutside);
  }
  return value;
}

// A decimal integer with an optional sign.
std::optional<int> DecimalValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::optional<int> value = DigitsValue(text);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

struct Token {
  std::string_view text;  // a quoted token with its quotes
  int column;
  int endColumn;  // the column just past it
  bool quoted = false;
  bool closed = true;  // a quoted token's closing quote is there
};

bool IsWord(const Token* token, std::string_view word) {
  return token != nullptr && !token->quoted && SameIgnoringAsciiCase(token->text, word);
}

// Splits a line into tokens, reusing the vector's storage, up to the # that
// starts its comment; a token that starts with a double quote runs to the
// next one, blanks and # included. Returns the length of the line before its
// comment.
std::size_t SplitTokens(std::string_view line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    if (line[at] == '#') return at;
    Token token;
    std::size_t end = at;
    if (line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      token.quoted = true;
      token.closed = close != std::string_view::npos;
      end = token.closed ? close + 1 : line.size();
    } else {
      while (end < line.size() && !IsBlank(line[end]) && line[end] != '#') ++end;
    }
    token.text = line.substr(at, end - at);
    token.column = ColumnAt(at);
    token.endColumn = ColumnAt(end);
    tokens.push_back(token);
    at = end;
  }
  return line.size();
}

// What WEAP.DB calls a weapon, as a file names it: the name with its zero
// characters as blanks, trimmed, in UTF-8; empty for an entry that is not
// there or has no name.
std::string DbNameOf(const WeaponDbEntry& entry) {
  if (entry.present == 0) return {};
  std::string name = entry.name;
  std::replace(name.begin(), name.end(), '\0', ' ');
  return Cp437ToUtf8(TrimBoth(name));
}

// The code page 437 text of UTF-8 text; nullopt when it is no valid UTF-8
// or holds a character the page lacks, which bad then names.
std::optional<std::string> Cp437Of(std::string_view utf8, std::string& bad) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character ch = DecodeUtf8(utf8.substr(i));
    const std::size_t length = ch.length;
    if (length == 0) {
      bad = PrintableName(utf8.substr(i, 1));
      return std::nullopt;
    }
    const std::optional<std::uint8_t> code = UnicodeToCp437(ch.value);
    if (!code || *code == 0) {
      bad = PrintableName(utf8.substr(i, length));
      return std::nullopt;
    }
    out += static_cast<char>(*code);
    i += length;
  }
  return out;
}

// A name as a [Names] line gives it: as WEAP.DB would hold it.
std::string NameAsGiven(std::string_view name) {
  WeaponDbEntry entry;
  NameWeapon(entry, name);
  return NameAsSaved(entry);
}

std::string AsciiFolded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(AsciiUpper(static_cast<std::uint8_t>(c)));
  return out;
}

// The weapons a slot line may name by name, worked out from db the first
// time a name is looked for.
class WeaponNames {
 public:
  explicit WeaponNames(const WeaponDb& db) : db_(db) {}

  struct Named {
    int weapon;
    std::string name;
  };

  // The weapons called text, without regard to ASCII case; when there is
  // none, the weapons whose names hold text or are held in it.
  std::vector<Named> Matching(std::string_view text, bool& exact) {
    Build();
    const std::string folded = AsciiFolded(text);
    std::vector<Named> found;
    for (const Entry& e : entries_)
      if (e.folded == folded) found.push_back({e.weapon, e.name});
    exact = !found.empty();
    if (exact) return found;
    for (const Entry& e : entries_)
      if (e.folded.find(folded) != std::string::npos || folded.find(e.folded) != std::string::npos)
        found.push_back({e.weapon, e.name});
    return found;
  }

  // The weapon's name when it names that weapon alone and can stand
  // between quotes.
  std::optional<std::string> UniqueName(int weapon) {
    Build();
    const auto it = std::find_if(entries_.begin(), entries_.end(), [weapon](const Entry& e) { return e.weapon == weapon; });
    if (it == entries_.end() || it->name.find('"') != std::string::npos) return std::nullopt;
    const auto same = std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.folded == it->folded; });
    if (same != 1) return std::nullopt;
    return it->name;
  }

 private:
  struct Entry {
    int weapon;
    std::string name;
    std::string folded;
  };

  void Build() {
    if (built_) return;
    built_ = true;
    for (int w = 1; w <= kWeaponCount; ++w) {
      std::string name = DbNameOf(db_[static_cast<std::size_t>(w)]);
      if (name.empty()) continue;
      std::string folded = AsciiFolded(name);
      entries_.push_back({w, std::move(name), std::move(folded)});
    }
  }

  const WeaponDb& db_;
  std::vector<Entry> entries_;
  bool built_ = false;
};

// A candidate list is cut after this many weapons.
constexpr std::size_t kListedWeapons = 5;

std::string WeaponList(const std::vector<WeaponNames::Named>& weapons) {
  std::string list;
  for (std::size_t i = 0; i < weapons.size() && i < kListedWeapons; ++i) {
    if (i > 0) list += ", ";
    list += "weapon " + std::to_string(weapons[i].weapon) + " \"" + weapons[i].name + "\"";
  }
  if (weapons.size() > kListedWeapons) list += " and " + std::to_string(weapons.size() - kListedWeapons) + " more";
  return list;
}

struct Fault {
  int column;
  std::string message;
};

struct NumberField {
  const char* expected;  // "a number of rounds"
  const char* after;     // the keyword before it
  const char* name;      // in the range message
  int lowest;
  int highest;
};

constexpr NumberField kWeaponNumber{"a weapon number or name", "weapon", "weapon number", 1, kWeaponCount};
constexpr NumberField kCode{"a weapon code", "code", "code", INT16_MIN, INT16_MAX};
constexpr NumberField kRounds{"a number of rounds", "rounds", "rounds", INT16_MIN, INT16_MAX};
constexpr NumberField kShots{"a number of shots", "shots", "shots", 0, UINT8_MAX};

// The fields of a slot line after its slot number, read left to right: the
// weapon (by number or name), the code or empty, then rounds, then shots,
// any of them left out but not all. A number out of its range is a fault
// and the reading goes on, so that each of them is told; anything else
// wrong is the line's last fault, as what follows has no place to be read in.
class SlotLineReader {
 public:
  SlotLineReader(const std::vector<Token>& tokens, WeaponNames& weapons)
      : tokens_(tokens), weapons_(weapons), end_(tokens.back().endColumn) {}

  // The line's faults, in their order; fields hold what the line says only
  // when there are none.
  std::vector<Fault> Read(SlotLineFields& fields) {
    if (std::optional<Fault> last = ReadFields(fields)) ranges_.push_back(std::move(*last));
    return std::move(ranges_);
  }

 private:
  std::optional<Fault> ReadFields(SlotLineFields& fields) {
    constexpr std::string_view kAnyField = "weapon, code, empty, rounds or shots";
    if (IsWord(Peek(), "empty")) {
      Next();
      fields = SlotLineFields{0, 0, 0};
      return LineEnd("the end of the line", "empty");
    }
    std::string_view after = "the slot number";
    std::string_view still = kAnyField;
    const Token* kind = Peek();
    if (IsWord(kind, "weapon") || IsWord(kind, "code")) {
      Next();
      const bool weapon = IsWord(kind, "weapon");
      int code = 0;
      if (auto fault = weapon ? Weapon(code) : Number(kCode, code)) return fault;
      fields.code = static_cast<std::int16_t>(code);
      after = weapon ? "the weapon" : "the code";
      still = "rounds, shots or the end of the line";
    }
    if (IsWord(Peek(), "rounds")) {
      Next();
      int rounds = 0;
      if (auto fault = Number(kRounds, rounds)) return fault;
      fields.rounds = static_cast<std::int16_t>(rounds);
      after = "the rounds";
      still = "shots or the end of the line";
    }
    if (IsWord(Peek(), "shots")) {
      Next();
      int shots = 0;
      if (auto fault = Number(kShots, shots)) return fault;
      fields.shots = static_cast<std::uint8_t>(shots);
      after = "the shots";
      still = "the end of the line";
    }
    if (!fields.code && !fields.rounds && !fields.shots) return Expected(kAnyField, after, Peek());
    return LineEnd(still, after);
  }

  const Token* Peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
  const Token* Next() { return next_ < tokens_.size() ? &tokens_[next_++] : nullptr; }

  // "expected WHAT after AFTER", with the token found instead, if any.
  Fault Expected(std::string_view what, std::string_view after, const Token* found) const {
    std::string message = "expected " + std::string(what) + " after " + std::string(after);
    if (!found) return Fault{end_, std::move(message)};
    return Fault{found->column, std::move(message) + ", not " + Shown(found->text)};
  }

  std::optional<Fault> Number(const NumberField& field, int& value) {
    const Token* token = Next();
    const std::optional<int> read = token && !token->quoted ? DecimalValue(token->text) : std::nullopt;
    if (!read) return Expected(field.expected, field.after, token);
    if (*read < field.lowest || *read > field.highest) {
      ranges_.push_back(Fault{token->column, std::string(field.name) + " must be " + std::to_string(field.lowest) +
                                                 " to " + std::to_string(field.highest) + ", not " + Shown(token->text)});
      return std::nullopt;
    }
    value = *read;
    return std::nullopt;
  }

  // A weapon number, or a weapon's name in double quotes; the code of it.
  std::optional<Fault> Weapon(int& code) {
    const Token* token = Peek();
    if (!token || !token->quoted) {
      int weapon = 0;
      if (auto fault = Number(kWeaponNumber, weapon)) return fault;
      code = WeaponCodeOf(weapon);
      return std::nullopt;
    }
    Next();
    if (!token->closed) return Fault{token->endColumn, "expected \" at the end of the weapon name"};
    const std::string_view name = TrimBlanks(token->text.substr(1, token->text.size() - 2));
    if (name.empty()) return Fault{token->column, "expected a weapon name between the quotes"};
    bool exact = false;
    const std::vector<WeaponNames::Named> found = weapons_.Matching(name, exact);
    if (exact && found.size() == 1) {
      code = WeaponCodeOf(found.front().weapon);
      return std::nullopt;
    }
    const std::string quoted = "\"" + Shown(name) + "\"";
    if (exact) {
      return Fault{token->column,
                   "more than one weapon in " + std::string(kWeaponDbName) + " is named " + quoted + ": " + WeaponList(found)};
    }
    std::string message = "no weapon in " + std::string(kWeaponDbName) + " is named " + quoted;
    if (!found.empty()) message += " (names like it: " + WeaponList(found) + ")";
    return Fault{token->column, std::move(message)};
  }

  std::optional<Fault> LineEnd(std::string_view still, std::string_view after) {
    const Token* token = Next();
    if (!token) return std::nullopt;
    return Expected(still, after, token);
  }

  const std::vector<Token>& tokens_;
  WeaponNames& weapons_;
  std::size_t next_ = 1;
  int end_;  // the column just past the last token
  std::vector<Fault> ranges_;  // the numbers out of range so far
};

// Where the lines come from: a file, or the settings of the command line.
enum class Source { kFile, kSettings };

class Reader {
 public:
  Reader(const HelicopterNames& names, const WeaponDb& db, Source source)
      : names_(names), weapons_(db), source_(source) {}

  LoadoutTextReading Read(std::string_view bytes) {
    encoding_ = EncodingOf(bytes);
    std::string decoded;
    bool oddByte = false;
    if (encoding_ == Encoding::kUtf8) {
      if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    } else {
      bytes.remove_prefix(kUtf16LeMark.size());
      oddByte = bytes.size() % 2 != 0;
      decoded = Utf16ToUtf8(bytes, encoding_);
      bytes = decoded;
    }
    // A file written over in place is padded with zero bytes to its old
    // length until it is cut: they are no part of it.
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    int lineNumber = 0;
    bool more = true;
    while (more) {
      const std::size_t lineEnd = bytes.find('\n');
      std::string_view line = bytes.substr(0, lineEnd);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (lineNumber < INT_MAX) ++lineNumber;
      line_ = line;
      if (lineNumber == 1) {
        if (!ReadVersionLine(line)) return Finish();
      } else {
        ReadLine(line, lineNumber);
      }
      more = lineEnd != std::string_view::npos;
      if (more) bytes.remove_prefix(lineEnd + 1);
    }
    if (oddByte) {
      Report(lineNumber, ColumnAt(line_.size()), "the file ends inside a UTF-16 character (it has an odd number of bytes)");
    }
    return Finish();
  }

  LoadoutTextReading ReadSettings(const std::vector<std::string>& settings) {
    int number = 0;
    for (const std::string& setting : settings) {
      if (number < INT_MAX) ++number;
      ReadSetting(setting, number);
    }
    return Finish();
  }

 private:
  static constexpr int kNoSection = 0;
  static constexpr int kUnknownSection = -1;
  static constexpr int kNamesSection = -2;  // [Names]: weapon names for WEAP.DB

  // An error in the line being read; its column counts bytes of its UTF-8.
  void Report(int line, int column, std::string message) {
    if (encoding_ != Encoding::kUtf8) column = Utf16Column(line_, column);
    if (static_cast<int>(errors_.size()) < kListedLoadoutTextErrors) {
      errors_.push_back({line, column, std::move(message)});
      return;
    }
    if (unlisted_ == 0) firstUnlisted_ = {line, column, {}};
    ++unlisted_;
  }

  LoadoutTextReading Finish() {
    if (unlisted_ > 0) {
      firstUnlisted_.message =
          std::to_string(unlisted_) + (unlisted_ == 1 ? " more error not listed" : " more errors not listed");
      errors_.push_back(firstUnlisted_);
    }
    LoadoutTextReading reading;
    if (errors_.empty()) {
      reading.slots = named_;
      reading.weaponNames = weaponNames_;
    }
    reading.errors = std::move(errors_);
    return reading;
  }

  // False when the rest of the file is not to be read.
  bool ReadVersionLine(std::string_view line) {
    std::string_view version;
    if (line.substr(0, kVersionLineStart.size()) == kVersionLineStart) {
      // The line is a comment itself; a second # starts one after the
      // version.
      version = line.substr(kVersionLineStart.size());
      version = version.substr(0, version.find('#'));
      while (!version.empty() && IsBlank(version.back())) version.remove_suffix(1);
    }
    if (version.empty() || std::any_of(version.begin(), version.end(), IsBlank)) {
      Report(1, 1, "not a koredit loadout file");
      return false;
    }
    const int column = ColumnAt(kVersionLineStart.size());
    const std::optional<int> number = DigitsValue(version);
    const std::string reads = std::to_string(kLoadoutFormatVersion);
    if (number && *number == kLoadoutFormatVersion) return true;
    if (number && *number > kLoadoutFormatVersion) {
      Report(1, column, "loadout format version " + Shown(version) + " is newer than this koredit reads (" + reads + ")");
    } else {
      Report(1, column,
             "loadout format version " + Shown(version) + " is not one this koredit knows (it reads version " + reads + ")");
    }
    return false;
  }

  void ReadLine(std::string_view line, int lineNumber) {
    const std::string_view content = line.substr(0, SplitTokens(line, tokens_));
    // A comment may hold any bytes; the rest is read as UTF-8 text, and a
    // line that is none is told as that alone, as its words cannot be
    // trusted (a file saved in a code page, most likely).
    if (const std::optional<std::size_t> bad = FirstNotUtf8(content)) {
      const std::string which = "line " + std::to_string(lineNumber);
      Report(lineNumber, ColumnAt(*bad),
             encoding_ == Encoding::kUtf8
                 ? which + " is not UTF-8 (saved as ANSI? save it as UTF-8)"
                 : which + " is not valid UTF-16: it has half of a character (a surrogate) without the other half");
      return;
    }
    if (tokens_.empty()) return;
    if (tokens_.front().text.front() == '[') {
      ReadHeading(content, lineNumber);
    } else if (section_ == kNamesSection) {
      ReadNameLine(tokens_, lineNumber);
    } else {
      ReadSlotLine(tokens_, lineNumber);
    }
  }

  void ReadHeading(std::string_view content, int lineNumber) {
    section_ = kUnknownSection;
    const std::size_t open = content.find('[');
    const std::size_t close = content.find(']', open + 1);
    if (close == std::string_view::npos) {
      Report(lineNumber, ColumnAt(content.find_last_not_of(" \t") + 1), "expected ] after the helicopter name");
      return;
    }
    const std::string_view inside = content.substr(open + 1, close - open - 1);
    const std::string_view name = TrimBlanks(inside);
    if (name.empty()) {
      Report(lineNumber, ColumnAt(open), "expected a helicopter name between [ and ]");
      return;
    }
    const int nameColumn = ColumnAt(static_cast<std::size_t>(name.data() - content.data()));
    for (int h = 1; h <= kHelicopterCount; ++h) {
      if (SameIgnoringAsciiCase(name, names_[static_cast<std::size_t>(h)])) section_ = h;
    }
    if (SameIgnoringAsciiCase(name, kNamesHeading)) section_ = kNamesSection;
    if (section_ == kUnknownSection) {
      Report(lineNumber, nameColumn, "there is no helicopter named " + Shown(name) + " (the helicopters are " + NameList() + ")");
      return;
    }
    const std::size_t after = content.find_first_not_of(" \t", close + 1);
    if (after != std::string_view::npos) {
      const std::string_view token = content.substr(after, content.find_first_of(" \t", after) - after);
      Report(lineNumber, ColumnAt(after), "expected the end of the line after the heading, not " + Shown(token));
    }
  }

  // A helicopter's name, then the slot line: read as that line is under the
  // helicopter's heading.
  void ReadSetting(std::string_view setting, int number) {
    SplitTokens(setting, tokens_);
    if (tokens_.empty()) {
      Report(number, 1, "expected a helicopter's name and a slot line, such as " + names_[1] + " 3 rounds 16");
      return;
    }
    const std::size_t start = static_cast<std::size_t>(tokens_.front().column - 1);
    section_ = kUnknownSection;
    std::size_t nameEnd = start;
    for (int h = 1; h <= kHelicopterCount; ++h) {
      const std::string& name = names_[static_cast<std::size_t>(h)];
      const std::size_t end = start + name.size();
      if (SameIgnoringAsciiCase(setting.substr(start, name.size()), name) &&
          (end == setting.size() || IsBlank(setting[end]) || setting[end] == '#')) {
        section_ = h;
        nameEnd = end;
      }
    }
    if (section_ == kUnknownSection) {
      Report(number, tokens_.front().column,
             "expected a helicopter's name (" + NameList() + ") before the slot, not " + Shown(tokens_.front().text));
      return;
    }
    const auto slotToken = std::find_if(tokens_.begin(), tokens_.end(),
                                        [&](const Token& t) { return t.column > ColumnAt(nameEnd); });
    if (slotToken == tokens_.end()) {
      Report(number, ColumnAt(nameEnd), "expected a slot number after " + names_[static_cast<std::size_t>(section_)]);
      return;
    }
    tokens_.erase(tokens_.begin(), slotToken);
    ReadSlotLine(tokens_, number);
  }

  // weapon N "NAME" or weapon N none: the name WEAP.DB is to give weapon
  // N. A double quote inside the name is written twice.
  void ReadNameLine(const std::vector<Token>& tokens, int lineNumber) {
    const Token& first = tokens.front();
    if (!IsWord(&first, "weapon")) {
      Report(lineNumber, first.column,
             "expected weapon N \"NAME\" or weapon N none under [" + std::string(kNamesHeading) + "], not " +
                 Shown(first.text));
      return;
    }
    const Token* number = tokens.size() > 1 ? &tokens[1] : nullptr;
    const std::optional<int> weapon = number != nullptr && !number->quoted ? DecimalValue(number->text) : std::nullopt;
    if (!weapon) {
      Report(lineNumber, number != nullptr ? number->column : first.endColumn,
             "expected a weapon number after weapon" + (number != nullptr ? ", not " + Shown(number->text) : ""));
      return;
    }
    if (*weapon < 1 || *weapon > kWeaponCount) {
      Report(lineNumber, number->column,
             "weapon number must be 1 to " + std::to_string(kWeaponCount) + ", not " + Shown(number->text));
      return;
    }
    std::size_t next = 2;
    const Token* value = next < tokens.size() ? &tokens[next] : nullptr;
    std::string name;
    if (IsWord(value, "none")) {
      ++next;
    } else if (value != nullptr && value->quoted) {
      std::string text;
      int end = value->column;
      for (bool firstPart = true; next < tokens.size() && tokens[next].quoted && (firstPart || tokens[next].column == end);
           firstPart = false) {
        const Token& part = tokens[next++];
        if (!part.closed) {
          Report(lineNumber, part.endColumn, "expected \" at the end of the weapon name");
          return;
        }
        if (!firstPart) text += '"';
        text += part.text.substr(1, part.text.size() - 2);
        end = part.endColumn;
      }
      const std::string_view trimmed = TrimBlanks(text);
      if (trimmed.empty()) {
        Report(lineNumber, value->column, "expected a weapon name between the quotes (none for a weapon without one)");
        return;
      }
      if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
          })) {
        Report(lineNumber, value->column, "a weapon name holds no control character");
        return;
      }
      std::string bad;
      const std::optional<std::string> cp437 = Cp437Of(trimmed, bad);
      if (!cp437) {
        Report(lineNumber, value->column, "the weapon name holds " + bad + ", which WEAP.DB cannot hold");
        return;
      }
      if (cp437->size() > kWeaponNameWidth) {
        Report(lineNumber, value->column,
               "a weapon name has at most " + std::to_string(kWeaponNameWidth) + " characters, not " +
                   std::to_string(cp437->size()));
        return;
      }
      name = *cp437;
    } else {
      Report(lineNumber, value != nullptr ? value->column : number->endColumn,
             "expected a weapon name in double quotes, or none, after weapon " + std::to_string(*weapon) +
                 (value != nullptr ? ", not " + Shown(value->text) : ""));
      return;
    }
    if (next < tokens.size()) {
      Report(lineNumber, tokens[next].column, "expected the end of the line after the name, not " + Shown(tokens[next].text));
      return;
    }
    int& firstLine = weaponNamedOnLine_[static_cast<std::size_t>(*weapon)];
    if (firstLine != 0) {
      Report(lineNumber, first.column,
             "weapon " + std::to_string(*weapon) + " is named twice (first on line " + std::to_string(firstLine) + ")");
      return;
    }
    firstLine = lineNumber;
    weaponNames_[static_cast<std::size_t>(*weapon)] = name;
  }

  std::string NameList() const {
    std::string list;
    for (int h = 1; h <= kHelicopterCount; ++h) {
      if (h > 1) list += h == kHelicopterCount ? " and " : ", ";
      list += names_[static_cast<std::size_t>(h)];
    }
    return list;
  }

  void ReadSlotLine(const std::vector<Token>& tokens, int lineNumber) {
    const Token& number = tokens.front();
    if (section_ == kNoSection) {
      section_ = kUnknownSection;
      Report(lineNumber, number.column,
             "expected a helicopter heading such as [" + names_[1] + "] before the first slot line");
      return;
    }
    const std::optional<int> slotNumber = number.quoted ? std::nullopt : DecimalValue(number.text);
    if (!slotNumber) {
      Report(lineNumber, number.column,
             source_ == Source::kSettings
                 ? "expected a slot number after " + names_[static_cast<std::size_t>(section_)] + ", not " +
                       Shown(number.text)
                 : "expected a slot number or a helicopter heading such as [" + names_[1] + "], not " +
                       Shown(number.text));
      return;
    }
    // Under a heading that names no helicopter, or after a slot line that
    // came before any heading, the fields are still checked; the line names
    // no slot.
    int slot = 0;
    if (section_ != kUnknownSection) {
      const int count = HelicopterSlotCount(section_);
      const std::string& helicopter = names_[static_cast<std::size_t>(section_)];
      if (*slotNumber < 1 || *slotNumber > count) {
        Report(lineNumber, number.column, "there is no slot " + Shown(number.text) + " on the " + helicopter + " (it has " +
                                              std::to_string(count) + ")");
        return;
      }
      slot = SlotOfHelicopterRow(section_, *slotNumber);
    }
    SlotLineFields value;
    const std::vector<Fault> faults = SlotLineReader(tokens, weapons_).Read(value);
    for (const Fault& fault : faults) Report(lineNumber, fault.column, fault.message);
    if (slot == 0) return;
    // A line with a mistake in its fields still names its slot, so that a
    // second line for it is found; the mistakes are what the line reports.
    int& firstLine = namedOnLine_[static_cast<std::size_t>(slot)];
    if (faults.empty() && firstLine != 0) {
      Report(lineNumber, number.column, "slot " + std::to_string(*slotNumber) + " of the " +
                                            names_[static_cast<std::size_t>(section_)] + " is named twice (first " +
                                            (source_ == Source::kSettings ? "in --set " : "on line ") +
                                            std::to_string(firstLine) + ")");
    } else if (faults.empty()) {
      named_[static_cast<std::size_t>(slot)] = value;
    }
    if (firstLine == 0) firstLine = lineNumber;
  }

  const HelicopterNames& names_;
  WeaponNames weapons_;
  Source source_;
  Encoding encoding_ = Encoding::kUtf8;
  std::string_view line_;  // the file's line being read
  std::vector<Token> tokens_;  // the line's, kept to spare an allocation a line
  int section_ = kNoSection;  // else the helicopter, or kUnknownSection
  NamedSlots named_{};
  std::array<int, kSlotCount + 1> namedOnLine_{};
  NamedWeapons weaponNames_{};
  std::array<int, kWeaponCount + 1> weaponNamedOnLine_{};
  std::vector<LoadoutTextError> errors_;
  LoadoutTextError firstUnlisted_;
  int unlisted_ = 0;
};

// A caller's text for a comment line: a line end inside it would end the
// comment early, and no other control byte belongs in a text file either.
std::string OnOneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

// The characters of UTF-8 text.
std::size_t GlyphCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Blanks after text up to width characters.
std::string Padded(std::string text, std::size_t width) {
  const std::size_t glyphs = GlyphCount(text);
  if (glyphs < width) text.append(width - glyphs, ' ');
  return text;
}

std::string WeaponNameComment(const WeaponDbEntry& entry) {
  const std::string name = DbNameOf(entry);
  return name.empty() ? std::string("no name in ") + kWeaponDbName : name;
}

// How a slot's weapon, code or emptiness is written, and its comment.
struct SlotWords {
  std::string what;
  std::string comment;
};

SlotWords WordsOf(const LoadoutSlot& slot, const WeaponDb& db, WeaponNames& weapons, WeaponsBy by) {
  const std::optional<int> weapon = TableWeaponOf(slot.code);
  if (!weapon) return {"code " + std::to_string(slot.code), "not in the weapon table"};
  const std::string number = "weapon " + std::to_string(*weapon);
  if (by == WeaponsBy::kName) {
    if (const std::optional<std::string> name = weapons.UniqueName(*weapon)) return {"weapon \"" + *name + "\"", number};
  }
  return {number, WeaponNameComment(db[static_cast<std::size_t>(*weapon)])};
}

}  // namespace

LoadoutSlot WithFields(LoadoutSlot slot, const SlotLineFields& fields) {
  if (fields.code) slot.code = *fields.code;
  if (fields.rounds) slot.rounds = *fields.rounds;
  if (fields.shots) slot.shots = *fields.shots;
  return slot;
}

SlotLineFields AllFieldsOf(const LoadoutSlot& record) { return SlotLineFields{record.code, record.rounds, record.shots}; }

LoadoutTextReading ReadLoadoutText(std::string_view bytes, const HelicopterNames& names, const WeaponDb& db) {
  return Reader(names, db, Source::kFile).Read(bytes);
}

LoadoutTextReading ReadSlotSettings(const std::vector<std::string>& settings, const HelicopterNames& names,
                                    const WeaponDb& db) {
  return Reader(names, db, Source::kSettings).ReadSettings(settings);
}

bool BeginsAsLoadoutText(std::string_view bytes) {
  const Encoding encoding = EncodingOf(bytes);
  if (encoding != Encoding::kUtf8) {
    const std::size_t units = kVersionLineStart.size();
    return Utf16ToUtf8(bytes.substr(kUtf16LeMark.size(), 2 * units), encoding) == kVersionLineStart;
  }
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  return bytes.substr(0, kVersionLineStart.size()) == kVersionLineStart;
}

NamedWeapons ChangedWeaponNamesOf(const WeaponDb& before, const WeaponDb& after) {
  NamedWeapons named{};
  for (int w = 1; w <= kWeaponCount; ++w) {
    const auto k = static_cast<std::size_t>(w);
    if (!SameEntryAsSaved(before[k], after[k])) named[k] = NameAsSaved(after[k]);
  }
  return named;
}

std::vector<int> ApplyWeaponNames(WeaponDb& db, const NamedWeapons& named) {
  std::vector<int> changed;
  for (int w = 1; w <= kWeaponCount; ++w) {
    const auto k = static_cast<std::size_t>(w);
    if (!named[k]) continue;
    const WeaponDbEntry before = db[k];
    NameWeapon(db[k], *named[k]);
    if (!SameEntryAsSaved(before, db[k])) changed.push_back(w);
  }
  return changed;
}

int NamedWeaponCount(const NamedWeapons& named) {
  return static_cast<int>(std::count_if(named.begin() + 1, named.end(), [](const auto& n) { return n.has_value(); }));
}

bool EditsStandIn(const LoadoutTextReading& reading, const SlotTable& slots, const WeaponDb& db) {
  if (!reading.slots) return false;
  if (!NamedSlotChanges(slots, *reading.slots).empty()) return false;
  WeaponDb applied = db;
  return ApplyWeaponNames(applied, reading.weaponNames).empty();
}

SlotChanges NamedSlotChanges(const SlotTable& slots, const NamedSlots& named) {
  SlotTable after = slots;
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (named[k]) after[k] = WithFields(after[k], *named[k]);
  }
  return DiffSlotTables(slots, after);
}

std::string WriteLoadoutText(const SlotTable& slots, const WeaponDb& db, const HelicopterNames& names,
                             std::string_view sourceName, std::string_view date, WeaponsBy by,
                             const LoadoutTextParts& parts) {
  const auto written = [&parts](int slot) { return parts.slots == nullptr || (*parts.slots)[static_cast<std::size_t>(slot)]; };
  WeaponNames weapons(db);
  std::array<SlotWords, kSlotCount + 1> words;
  std::size_t width = kWeaponFieldWidth;
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (slots[k] == LoadoutSlot{} || !written(i)) continue;
    words[k] = WordsOf(slots[k], db, weapons, by);
    width = std::max(width, GlyphCount(words[k].what) + 2);
  }
  std::string out = std::string(kVersionLineStart) + std::to_string(kLoadoutFormatVersion) + "\n";
  out += "# from " + OnOneLine(sourceName) + ", " + OnOneLine(date) + "\n";
  for (int h = 1; h <= kHelicopterCount; ++h) {
    const SlotRange range = HelicopterSlotRange(h);
    bool any = false;
    for (int i = range.first; i <= range.last; ++i) any = any || written(i);
    if (!any) continue;
    out += "\n[" + names[static_cast<std::size_t>(h)] + "]\n";
    for (int i = range.first; i <= range.last; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!written(i)) continue;
      out += Padded(std::to_string(RowInHelicopter(i)), kSlotNumberWidth);
      if (slots[k] == LoadoutSlot{}) {
        out += "empty\n";
        continue;
      }
      out += Padded(words[k].what, width) + Padded("rounds " + std::to_string(slots[k].rounds), kRoundsFieldWidth) +
             Padded("shots " + std::to_string(slots[k].shots), kShotsFieldWidth) + "# " + words[k].comment + "\n";
    }
  }
  if (parts.weaponNames != nullptr && NamedWeaponCount(*parts.weaponNames) > 0) {
    out += "\n[" + std::string(kNamesHeading) + "]\n";
    for (int w = 1; w <= kWeaponCount; ++w) {
      const std::optional<std::string>& given = (*parts.weaponNames)[static_cast<std::size_t>(w)];
      if (!given) continue;
      out += Padded("weapon " + std::to_string(w), kWeaponFieldWidth);
      const std::string name = NameAsGiven(*given);
      if (name.empty()) {
        out += "none\n";
        continue;
      }
      // Its glyphs in UTF-8, as every name of the file; a double quote in it
      // written twice.
      std::string quoted = "\"";
      for (const char c : Cp437ToUtf8(name)) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += quoted + "\"\n";
    }
  }
  return out;
}

std::string LoadoutErrorLine(std::string_view fileName, const LoadoutTextError& error) {
  return std::string(fileName) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

}  // namespace koredit
