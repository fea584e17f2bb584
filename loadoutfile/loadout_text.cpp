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
constexpr std::string_view kVersionLineStart = "# koredit loadout ";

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
  std::string out;
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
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
  std::string_view text;
  int column;
  int endColumn;  // the column just past it
};

// Splits a line's content into tokens, reusing the vector's storage.
void SplitTokens(std::string_view content, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t at = 0;
  while (at < content.size()) {
    if (IsBlank(content[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < content.size() && !IsBlank(content[end])) ++end;
    tokens.push_back({content.substr(at, end - at), ColumnAt(at), ColumnAt(end)});
    at = end;
  }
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

constexpr NumberField kWeaponNumber{"a weapon number", "weapon", "weapon number", 1, kWeaponCount};
constexpr NumberField kCode{"a weapon code", "code", "code", INT16_MIN, INT16_MAX};
constexpr NumberField kRounds{"a number of rounds", "rounds", "rounds", INT16_MIN, INT16_MAX};
constexpr NumberField kShots{"a number of shots", "shots", "shots", 0, UINT8_MAX};

// The fields of a slot line after its slot number, read left to right; the
// first wrong one is the line's fault.
class SlotFields {
 public:
  explicit SlotFields(const std::vector<Token>& tokens) : tokens_(tokens), end_(tokens.back().endColumn) {}

  std::optional<Fault> Read(LoadoutSlot& slot) {
    const Token* kind = Next();
    if (kind && SameIgnoringAsciiCase(kind->text, "empty")) {
      slot = LoadoutSlot{};
      return LineEnd("empty");
    }
    const bool weapon = kind && SameIgnoringAsciiCase(kind->text, "weapon");
    if (!weapon && !(kind && SameIgnoringAsciiCase(kind->text, "code"))) {
      return Expected("weapon, code or empty", "the slot number", kind);
    }
    int code = 0;
    int rounds = 0;
    int shots = 0;
    if (auto fault = Number(weapon ? kWeaponNumber : kCode, code)) return fault;
    if (auto fault = Keyword("rounds", weapon ? "the weapon" : "the code")) return fault;
    if (auto fault = Number(kRounds, rounds)) return fault;
    if (auto fault = Keyword("shots", "the rounds")) return fault;
    if (auto fault = Number(kShots, shots)) return fault;
    if (auto fault = LineEnd("the shots")) return fault;
    slot.code = weapon ? WeaponCodeOf(code) : static_cast<std::int16_t>(code);
    slot.rounds = static_cast<std::int16_t>(rounds);
    slot.shots = static_cast<std::uint8_t>(shots);
    return std::nullopt;
  }

 private:
  const Token* Next() { return next_ < tokens_.size() ? &tokens_[next_++] : nullptr; }

  // "expected WHAT after AFTER", with the token found instead, if any.
  Fault Expected(std::string_view what, std::string_view after, const Token* found) const {
    std::string message = "expected " + std::string(what) + " after " + std::string(after);
    if (!found) return Fault{end_, std::move(message)};
    return Fault{found->column, std::move(message) + ", not " + Shown(found->text)};
  }

  std::optional<Fault> Keyword(std::string_view keyword, std::string_view after) {
    const Token* token = Next();
    if (!token || !SameIgnoringAsciiCase(token->text, keyword)) return Expected(keyword, after, token);
    return std::nullopt;
  }

  std::optional<Fault> Number(const NumberField& field, int& value) {
    const Token* token = Next();
    const std::optional<int> read = token ? DecimalValue(token->text) : std::nullopt;
    if (!read) return Expected(field.expected, field.after, token);
    if (*read < field.lowest || *read > field.highest) {
      return Fault{token->column, std::string(field.name) + " must be " + std::to_string(field.lowest) + " to " +
                                      std::to_string(field.highest) + ", not " + Shown(token->text)};
    }
    value = *read;
    return std::nullopt;
  }

  std::optional<Fault> LineEnd(std::string_view after) {
    const Token* token = Next();
    if (!token) return std::nullopt;
    return Expected("the end of the line", after, token);
  }

  const std::vector<Token>& tokens_;
  std::size_t next_ = 1;
  int end_;  // the column just past the last token
};

class Reader {
 public:
  explicit Reader(const HelicopterNames& names) : names_(names) {}

  LoadoutTextReading Read(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    int lineNumber = 0;
    bool more = true;
    while (more) {
      const std::size_t lineEnd = bytes.find('\n');
      std::string_view line = bytes.substr(0, lineEnd);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (lineNumber < INT_MAX) ++lineNumber;
      if (lineNumber == 1) {
        if (!ReadVersionLine(line)) break;
      } else {
        ReadLine(line, lineNumber);
      }
      more = lineEnd != std::string_view::npos;
      if (more) bytes.remove_prefix(lineEnd + 1);
    }
    return Finish();
  }

 private:
  static constexpr int kNoSection = 0;
  static constexpr int kUnknownSection = -1;

  void Report(int line, int column, std::string message) {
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
    if (errors_.empty()) reading.slots = named_;
    reading.errors = std::move(errors_);
    return reading;
  }

  // False when the rest of the file is not to be read.
  bool ReadVersionLine(std::string_view line) {
    std::string_view version;
    if (line.substr(0, kVersionLineStart.size()) == kVersionLineStart) {
      version = line.substr(kVersionLineStart.size());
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
    const std::string_view content = line.substr(0, line.find('#'));
    SplitTokens(content, tokens_);
    if (tokens_.empty()) return;
    if (tokens_.front().text.front() == '[') {
      ReadHeading(content, lineNumber);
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
    const std::optional<int> slotNumber = DecimalValue(number.text);
    if (!slotNumber) {
      Report(lineNumber, number.column,
             "expected a slot number or a helicopter heading such as [" + names_[1] + "], not " + Shown(number.text));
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
    LoadoutSlot value;
    const std::optional<Fault> fault = SlotFields(tokens).Read(value);
    if (slot == 0) {
      if (fault) Report(lineNumber, fault->column, fault->message);
      return;
    }
    // A line with a mistake in its fields still names its slot, so that a
    // second line for it is found; the mistake is what the line reports.
    int& firstLine = namedOnLine_[static_cast<std::size_t>(slot)];
    if (fault) {
      Report(lineNumber, fault->column, fault->message);
    } else if (firstLine != 0) {
      Report(lineNumber, number.column, "slot " + std::to_string(*slotNumber) + " of the " +
                                            names_[static_cast<std::size_t>(section_)] + " is named twice (first on line " +
                                            std::to_string(firstLine) + ")");
    } else {
      named_[static_cast<std::size_t>(slot)] = value;
    }
    if (firstLine == 0) firstLine = lineNumber;
  }

  const HelicopterNames& names_;
  std::vector<Token> tokens_;  // the line's, kept to spare an allocation a line
  int section_ = kNoSection;  // else the helicopter, or kUnknownSection
  NamedSlots named_{};
  std::array<int, kSlotCount + 1> namedOnLine_{};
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

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string WeaponNameComment(const WeaponDbEntry& entry) {
  std::string name = entry.name;
  std::replace(name.begin(), name.end(), '\0', ' ');
  name = TrimBoth(name);
  if (entry.present == 0 || name.empty()) return std::string("no name in ") + kWeaponDbName;
  return Cp437ToUtf8(name);
}

std::string SlotLineText(int slotNumber, const LoadoutSlot& slot, const WeaponDb& db) {
  const std::string number = Padded(std::to_string(slotNumber), kSlotNumberWidth);
  if (slot == LoadoutSlot{}) return number + "empty";
  const std::optional<int> weapon = TableWeaponOf(slot.code);
  const std::string what = weapon ? "weapon " + std::to_string(*weapon) : "code " + std::to_string(slot.code);
  const std::string comment =
      weapon ? WeaponNameComment(db[static_cast<std::size_t>(*weapon)]) : std::string("not in the weapon table");
  return number + Padded(what, kWeaponFieldWidth) + Padded("rounds " + std::to_string(slot.rounds), kRoundsFieldWidth) +
         Padded("shots " + std::to_string(slot.shots), kShotsFieldWidth) + "# " + comment;
}

}  // namespace

LoadoutTextReading ReadLoadoutText(std::string_view bytes, const HelicopterNames& names) {
  return Reader(names).Read(bytes);
}

bool BeginsAsLoadoutText(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  return bytes.substr(0, kVersionLineStart.size()) == kVersionLineStart;
}

SlotChanges NamedSlotChanges(const SlotTable& slots, const NamedSlots& named) {
  SlotTable after = slots;
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (named[k]) after[k] = *named[k];
  }
  return DiffSlotTables(slots, after);
}

std::string WriteLoadoutText(const SlotTable& slots, const WeaponDb& db, const HelicopterNames& names,
                             std::string_view sourceName, std::string_view date) {
  std::string out = std::string(kVersionLineStart) + std::to_string(kLoadoutFormatVersion) + "\n";
  out += "# from " + OnOneLine(sourceName) + ", " + OnOneLine(date) + "\n";
  for (int h = 1; h <= kHelicopterCount; ++h) {
    out += "\n[" + names[static_cast<std::size_t>(h)] + "]\n";
    const SlotRange range = HelicopterSlotRange(h);
    for (int i = range.first; i <= range.last; ++i) {
      out += SlotLineText(RowInHelicopter(i), slots[static_cast<std::size_t>(i)], db) + "\n";
    }
  }
  return out;
}

std::string LoadoutErrorLine(std::string_view fileName, const LoadoutTextError& error) {
  return std::string(fileName) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

}  // namespace koredit
