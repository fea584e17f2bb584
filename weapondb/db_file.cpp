#include "weapondb/db_file.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "fileio/native_types.h"
#include "fileio/paths.h"
#include "fileio/posix_file.h"
#include "fileio/replace_file.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr int kLowestCode = -28192;  // below it, code - 4576 leaves 16 bits

// ---------------------------------------------------------------------------
// Reading

// The file seen in units: the end, a line end (CR, with an LF after it taken
// along), a line feed that follows no CR (with a CR after it taken along; it
// ends no line), or one other character.
enum class UnitKind { kEnd, kLineEnd, kLoneLineFeed, kChar };

struct Unit {
  UnitKind kind = UnitKind::kEnd;
  std::size_t length = 0;
  char c = 0;
};

struct Reader {
  std::string_view text;
  std::size_t pos = 0;
  int line = 1;  // as a text editor counts them, for fault messages
};

Unit Peek(const Reader& r) {
  if (r.pos >= r.text.size()) return {};
  const char c = r.text[r.pos];
  const bool hasNext = r.pos + 1 < r.text.size();
  if (c == kCr) return {UnitKind::kLineEnd, hasNext && r.text[r.pos + 1] == kLf ? 2u : 1u, c};
  if (c == kLf) return {UnitKind::kLoneLineFeed, hasNext && r.text[r.pos + 1] == kCr ? 2u : 1u, c};
  return {UnitKind::kChar, 1, c};
}

void Take(Reader& r, const Unit& u) {
  r.pos += u.length;
  if (u.kind == UnitKind::kLineEnd || u.kind == UnitKind::kLoneLineFeed) ++r.line;
}

bool IsChar(const Unit& u, char c) { return u.kind == UnitKind::kChar && u.c == c; }

void SkipBlanks(Reader& r) {
  for (Unit u = Peek(r); IsChar(u, ' '); u = Peek(r)) Take(r, u);
}

// After a blank or a closing quote: further blanks, then a comma or a line
// end standing there is the separator; anything else begins the next field.
void TakeSeparatorAfterBlanks(Reader& r) {
  SkipBlanks(r);
  const Unit u = Peek(r);
  if (IsChar(u, ',') || u.kind == UnitKind::kLineEnd) Take(r, u);
}

struct NumberField {
  std::string text;
  int line = 1;
};

NumberField ReadNumberField(Reader& r) {
  SkipBlanks(r);
  NumberField field{{}, r.line};
  bool started = false;
  for (;;) {
    const Unit u = Peek(r);
    if (u.kind == UnitKind::kEnd) break;
    if (u.kind == UnitKind::kLineEnd || IsChar(u, ',')) {
      Take(r, u);
      break;
    }
    if (IsChar(u, ' ')) {
      TakeSeparatorAfterBlanks(r);
      break;
    }
    // A lone line feed stays in a number field (its CR is dropped) and ends
    // the digits; the fault line is where the field's characters begin.
    if (!started && u.kind == UnitKind::kChar && u.c != '\t') {
      field.line = r.line;
      started = true;
    }
    field.text += u.kind == UnitKind::kLoneLineFeed ? kLf : u.c;
    Take(r, u);
  }
  return field;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct NumberValue {
  bool inRange = true;
  int value = 0;
  std::string shown;  // the number as written, for a fault message
};

// Blanks, tabs and line feeds, a sign, digits, a point and more digits; the
// rest is ignored. Rounded exactly in decimal, to nearest, ties to even.
NumberValue ValueOf(std::string_view f) {
  std::size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || f[i] == '\t' || f[i] == kLf)) ++i;
  const std::size_t begin = i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  constexpr std::int64_t kTooBig = 1'000'000;
  std::int64_t whole = 0;
  for (; i < f.size() && IsDigit(f[i]); ++i) {
    if (whole < kTooBig) whole = whole * 10 + (f[i] - '0');
  }
  int firstFraction = 0;
  bool restNonZero = false;
  if (i < f.size() && f[i] == '.') {
    ++i;
    if (i < f.size() && IsDigit(f[i])) firstFraction = f[i++] - '0';
    for (; i < f.size() && IsDigit(f[i]); ++i) restNonZero = restNonZero || f[i] != '0';
  }
  if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || whole % 2 != 0))) ++whole;
  NumberValue v;
  v.value = static_cast<int>(negative ? -whole : whole);
  v.inRange = v.value >= -32768 && v.value <= 32767;
  v.shown = std::string(f.substr(begin, i - begin));
  if (v.shown.size() > 16) v.shown = v.shown.substr(0, 16) + "...";
  return v;
}

// nullopt when the file ends before the field's first character. Lone line
// feeds are dropped, so they never stand in front of an opening quote.
std::optional<std::string> ReadTextField(Reader& r) {
  for (Unit u = Peek(r); IsChar(u, ' ') || u.kind == UnitKind::kLoneLineFeed; u = Peek(r)) Take(r, u);
  Unit u = Peek(r);
  if (u.kind == UnitKind::kEnd) return std::nullopt;
  std::string text;
  if (IsChar(u, '"')) {
    Take(r, u);
    for (u = Peek(r); u.kind != UnitKind::kEnd; u = Peek(r)) {
      Take(r, u);
      if (IsChar(u, '"')) {
        TakeSeparatorAfterBlanks(r);
        break;
      }
      if (u.kind != UnitKind::kLoneLineFeed) text.append(r.text.substr(r.pos - u.length, u.length));
    }
    return text;
  }
  for (u = Peek(r); u.kind != UnitKind::kEnd; u = Peek(r)) {
    Take(r, u);
    if (u.kind == UnitKind::kLineEnd || IsChar(u, ',')) break;
    if (u.kind == UnitKind::kChar) text += u.c;
  }
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Zero characters go; a file with no CR at all has its lines ended by LF
// alone, and each such LF reads as CR LF would.
std::string Prepare(std::string_view bytes) {
  // A text editor of today may have put a UTF-8 byte-order mark in front:
  // it is no part of the first line.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const bool hasCr = bytes.find(kCr) != std::string_view::npos;
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == '\0') continue;
    if (c == kLf && !hasCr) text += kCr;
    text += c;
  }
  return text;
}

std::string Fault(int line, const std::string& what) {
  return std::string(kWeaponDbName) + " line " + std::to_string(line) + ": " + what;
}

// ---------------------------------------------------------------------------
// Writing

// A name is written as saved, trimmed and without its zero characters: a
// text file the game reads holds none. A name the plain field would misread
// goes in quotes, its own quotes turned into apostrophes.
std::string NameForFile(const WeaponDbEntry& entry) {
  std::string n = NameAsSaved(entry);
  // The plain field also drops tabs at its start.
  const bool quote = n.find_first_of(",\r\n") != std::string::npos || (!n.empty() && (n.front() == '"' || n.front() == '\t'));
  if (!quote) return n;
  for (char& c : n) {
    if (c == '"') c = '\'';
  }
  return '"' + n + '"';
}

}  // namespace

std::optional<std::string> ParseWeaponDb(std::string_view bytes, WeaponDb& db) {
  const std::string text = Prepare(bytes);
  Reader r{text};
  while (r.pos < text.size()) {
    const NumberField codeField = ReadNumberField(r);
    const NumberValue code = ValueOf(codeField.text);
    if (!code.inRange) return Fault(codeField.line, "number " + code.shown + " is outside -32768 to 32767");
    if (code.value == 0) continue;
    const std::optional<std::string> name = ReadTextField(r);
    const std::string codeText = "weapon code " + std::to_string(code.value);
    if (!name) return Fault(codeField.line, codeText + " has no name before the end of the file");
    const int index = code.value < kLowestCode ? -1 : WeaponIndexOf(code.value);
    if (index < 0 || index > kWeaponCount) return Fault(codeField.line, codeText + " is outside the table");
    WeaponDbEntry& entry = db[static_cast<std::size_t>(index)];
    entry.present = -1;
    entry.name = FitField(*name, kWeaponNameWidth);
  }
  return std::nullopt;
}

bool ReadsAsWeaponDb(std::string_view bytes) {
  WeaponDb db{};
  if (ParseWeaponDb(bytes, db)) return false;
  if (std::none_of(db.begin() + 1, db.end(), [](const WeaponDbEntry& e) { return e.present != 0; })) return false;
  const std::string text = Prepare(bytes);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty()) {
      std::size_t at = line.front() == '+' || line.front() == '-' ? 1 : 0;
      if (at < line.size() && line[at] == '.') ++at;
      if (at >= line.size() || !IsDigit(line[at])) return false;
    }
    start = end + 1;
  }
  return true;
}

std::string FormatWeaponDb(const WeaponDb& db) {
  std::string out;
  for (int i = 1; i <= kWeaponCount; ++i) {
    const WeaponDbEntry& entry = db[static_cast<std::size_t>(i)];
    if (entry.present == 0) continue;
    out += TrimBoth(std::to_string(WeaponCodeOf(i)));
    out += ',';
    out += NameForFile(entry);
    out += "\r\n";
  }
  return out;
}

FileIdentity LoadWeaponDb(WeaponDb& db, int folder, const std::string& path) {
  const std::string name = BaseName(path);
  std::string bytes;
  FileStatus st{};
  try {
    bytes = ReadWholeFile(folder, path, kWeaponDbMostBytes, &st);
  } catch (const FileError& e) {
    if (e.error == kErrorTooLarge)
      throw FileError(e.error, name, name + " is larger than 1 MB (" + std::to_string(kWeaponDbMostBytes) + " bytes), more than a weapons database holds");
    throw FileError(e.error, name);
  }
  if (const auto fault = ParseWeaponDb(bytes, db)) throw DbFormatError(*fault);
  return IdentityOf(st);
}

void SaveWeaponDb(const WeaponDb& db, int folder, const std::string& path, FileIdentity& file) {
  file = ReplaceFile(folder, path, FormatWeaponDb(db), BaseName(path),
                     ReplaceRules{WriteInPlace::kWhenNeeded, &file, LinkAtName::kGameFolderRule});
}

}  // namespace koredit
