/*
 * Checks the text form of a loadout from both sides: what the reader makes of a file, and what the
 * writer puts in one. The reader's tests build a small file in a string, read it against a fixed
 * set of helicopter and weapon names, and compare the slots, weapon names or errors as text, so
 * that one comparison covers the whole result. The writer's tests compare with golden text or read
 * the written text back. Further tests apply a reading to a table of slots or names and look at
 * what changed. The cases share constants and helpers but no changing state, so they may run in
 * any order.
 */
#include "loadoutfile/loadout_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loadout/defaults.h"
#include "weapondb/weapon_codes.h"

namespace koredit {
namespace {

using namespace std::string_literals;

constexpr const char* kVersionLine = "# koredit loadout 1\n";

// The names come out of the same call that fills the table of defaults; that table is dropped
// here. Tests that need the defaults too call LoadDefaults themselves.
HelicopterNames Names() {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  return names;
}

// Builds an entry that counts as there (present is -1) with its name brought to the fixed field
// width: a shorter name gets blanks at its end, a longer one would be cut. Blanks at the start of
// the name stay, so a test can see that they are trimmed later.
WeaponDbEntry Named(const std::string& name) {
  WeaponDbEntry e;
  e.present = -1;
  e.name = name;
  e.name.resize(kWeaponNameWidth, ' ');
  return e;
}

// The names the reader's tests look weapons up in.
WeaponDb NamesDb() {
  // Entries not set below stay value-initialized, so the weapons without a line here cannot be
  // found by any name.
  WeaponDb db{};
  db[15] = Named("HellFire");
  db[16] = Named("  Stinger");
  db[17] = Named("TOW");
  db[18] = Named("Stinger II");
  db[19] = Named("Hydra 70, 2.75\" #4");  // a comma, a quote and a #
  db[20] = Named("Rockets, 70 mm # pod");
  db[21] = Named("H\x94llenfeuer");  // code page 437 o-umlaut
  // Differs from weapon 17 only in case. As names are matched in any ASCII case, looking up either
  // spelling finds two weapons and must be refused as ambiguous.
  db[22] = Named("Tow");
  db[23].name = Named("Hidden").name;  // a name, but not there
  // Seven names that begin alike; with weapon 37 below they make eight. A lookup of "Gun"
  // therefore has more near names than the message lists: five are shown and "and 3 more" stands
  // for the others.
  for (int i = 30; i <= 36; ++i) db[static_cast<std::size_t>(i)] = Named("Gun " + std::to_string(i));
  // The same name as weapon 30 when case is ignored, so that "Gun 30" is ambiguous too, while it
  // is also one of the eight names like "Gun".
  db[37] = Named("GUN 30");
  return db;
}

// Builds the names and the weapon table anew for each call, so that no case can see what another
// did. Tests that need another weapon table call ReadLoadoutText directly.
LoadoutTextReading Read(const std::string& file) { return ReadLoadoutText(file, Names(), NamesDb()); }

// One "LINE:COLUMN: message" line per error, for whole-list comparisons.
std::string ErrorsOf(const LoadoutTextReading& reading) {
  // Stays empty when there are no errors, which is why an empty string in the case tables means a
  // clean reading.
  std::string out;
  for (const LoadoutTextError& e : reading.errors) {
    out += std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message + "\n";
  }
  return out;
}

// Reads the file first. Both forms give the same text, so a test that looks only at errors need
// not keep the reading.
std::string ErrorsOf(const std::string& file) { return ErrorsOf(Read(file)); }

// The numbers go through std::to_string, where the one-byte shots count is promoted to int. It
// shows as 1, not as the character with that code.
std::string Describe(const LoadoutSlot& s) {
  return "{" + std::to_string(s.code) + ", " + std::to_string(s.rounds) + ", " + std::to_string(s.shots) + "}";
}

// A field the line leaves out shows as "-".
std::string Describe(const SlotLineFields& f) {
  // The lambda is generic so that it can take each of the three optional fields, whatever integer
  // type it holds.
  const auto field = [](const auto& value) { return value ? std::to_string(*value) : std::string("-"); };
  return "{" + field(f.code) + ", " + field(f.rounds) + ", " + field(f.shots) + "}";
}

// The slots a clean file names, one "index {code, rounds, shots}" line each.
std::string NamedOf(const LoadoutTextReading& reading) {
  // A refused file gives its errors in place of the slots. The comparison then fails with the
  // reader's own words in the message instead of a bare empty value.
  if (!reading.slots) return "no slots: " + ErrorsOf(reading);
  std::string out;
  // Starts at 0, which belongs to no helicopter, so a slot stored there by mistake shows up in the
  // text. The number printed is the place in the whole table: the Apache has 1 to 9, the Black
  // Hawk 10 to 22, the KOR 23 to 31 and the Osprey 32 to 40, so slot 3 of the KOR prints as 25.
  for (int i = 0; i <= kSlotCount; ++i) {
    const auto& named = (*reading.slots)[static_cast<std::size_t>(i)];
    if (named) out += std::to_string(i) + " " + Describe(*named) + "\n";
  }
  return out;
}

// Puts a CR before each LF and leaves the rest alone. A line that already ends in CR LF gets a
// second CR.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// ---------------------------------------------------------------------------
// The reader: one slot line

// Each line goes in the section given, as line 3 of the file.
struct LineErrorCase {
  std::string section;
  std::string line;
  std::string errors;  // empty: the line reads cleanly
};

// Compares the complete error list, so an extra error fails a case just as an absent one does.
// Expected positions begin with "3:" because the tested line is always the third.
void ExpectLineErrors(const std::vector<LineErrorCase>& cases) {
  for (const LineErrorCase& c : cases) {
    EXPECT_EQ(ErrorsOf(kVersionLine + c.section + "\n" + c.line + "\n"), c.errors) << c.section << " / " << c.line;
  }
}

// One clean file and the single slot it must name. The slot is numbered through the whole table,
// not within its helicopter: slot 13 of the Black Hawk is 9 + 13 = 22.
struct SlotLineCase {
  const char* what;
  std::string lines;  // after the version line
  int slot;
  LoadoutSlot expected;
};

// The expected codes follow from the table's spacing: weapon 1 is 4576 and each next weapon is 44
// more, so weapon 15 is 4576 + 14 * 44 = 5192 and weapon 100 is 8932. The cases also fix that
// numbers are decimal whatever zeros lead them (010 is ten), that a # ends the fields even with no
// blank before it, and that the last line needs no line end.
TEST(ReadLoadoutText, EveryFormOfASlotLine) {
  const SlotLineCase cases[] = {
      {"weapon", "[Apache]\n3  weapon 15  rounds 8  shots 1\n", 3, {5192, 8, 1}},
      {"the first weapon", "[Apache]\n1 weapon 1 rounds 0 shots 0\n", 1, {4576, 0, 0}},
      {"the last weapon", "[Apache]\n1 weapon 100 rounds 0 shots 0\n", 1, {8932, 0, 0}},
      {"code", "[Black Hawk]\n1 code -3100 rounds 5 shots 0\n", 10, {-3100, 5, 0}},
      {"a table weapon's code under code", "[KOR]\n9 code 5192 rounds 8 shots 1\n", 31, {5192, 8, 1}},
      {"code 0 with rounds", "[Osprey]\n2 code 0 rounds 7 shots 0\n", 33, {0, 7, 0}},
      {"code 0 with everything 0", "[Osprey]\n3 code 0 rounds 0 shots 0\n", 34, {}},
      {"empty", "[Osprey]\n9 empty\n", 40, {}},
      {"keywords in any case", "[Apache]\n2 WEAPON 10 Rounds 1200 sHoTs 10\n", 2, {4972, 1200, 10}},
      {"empty in any case", "[Apache]\n4 Empty\n", 4, {}},
      {"signs", "[Apache]\n+5 code -0 rounds +12 shots +3\n", 5, {0, 12, 3}},
      {"leading zeros", "[Apache]\n007 weapon 010 rounds -0012 shots 003\n", 7, {4972, -12, 3}},
      {"tabs and runs of blanks", "[Apache]\n\t6\t\tweapon 10 \t rounds 1\tshots 2\n", 6, {4972, 1, 2}},
      {"trailing blanks", "[Apache]\n8 weapon 10 rounds 1 shots 2 \t \n", 8, {4972, 1, 2}},
      {"a comment after the fields", "[Apache]\n8 weapon 10 rounds 1 shots 2# weapon 99 rounds 5\n", 8, {4972, 1, 2}},
      {"no line end at the end", "[Apache]\n9 code 1 rounds 2 shots 3", 9, {1, 2, 3}},
      {"a heading in another case, blanks inside", "[ black HAWK ]  # the second one\n13 empty\n", 22, {}},
      {"a heading with tabs inside", "[\tKOR\t]\n1 code 1 rounds 1 shots 1\n", 23, {1, 1, 1}},
      {"a heading after blanks", "  [Osprey]\n1 code 1 rounds 1 shots 1\n", 32, {1, 1, 1}},
      {"comment and blank lines around", "# mine\n\n   \n[Apache]\n# the gun\n\n1 empty\n\n", 1, {}},
  };
  for (const SlotLineCase& c : cases) {
    const LoadoutTextReading reading = Read(kVersionLine + c.lines);
    // AllFieldsOf turns the expected record into a line with all three fields given. So "empty"
    // must come back as three zeros, not as three fields left out, which would change nothing when
    // applied. Comparing the whole text also catches a second slot named by accident.
    EXPECT_EQ(NamedOf(reading), std::to_string(c.slot) + " " + Describe(AllFieldsOf(c.expected)) + "\n") << c.what;
    EXPECT_TRUE(reading.errors.empty()) << c.what;
  }
}

// A line may leave out any of its fields but not all; what it leaves out
// stays as the slot holds it.
TEST(ReadLoadoutText, APartialSlotLineNamesOnlyItsFields) {
  // Each line is paired with the fields it must give, "-" marking one left out. Weapon 16 is code
  // 4576 + 15 * 44 = 5236. A field given as 0 is not the same as one left out: "rounds 0" sets the
  // rounds to zero.
  const std::pair<const char*, const char*> cases[] = {
      {"4 weapon 16", "{5236, -, -}"},
      {"4 code -3", "{-3, -, -}"},
      {"4 rounds 12", "{-, 12, -}"},
      {"4 shots 2", "{-, -, 2}"},
      {"4 weapon 16 rounds 12", "{5236, 12, -}"},
      {"4 weapon 16 shots 2", "{5236, -, 2}"},
      {"4 rounds 12 shots 2", "{-, 12, 2}"},
      {"4 code 7 rounds 0", "{7, 0, -}"},
      {"4 ROUNDS -1 # just the rounds", "{-, -1, -}"},
      {"4 weapon \"stinger\" shots 1", "{5236, -, 1}"},
  };
  for (const auto& [line, fields] : cases) {
    EXPECT_EQ(NamedOf(Read(kVersionLine + "[Apache]\n"s + line + "\n")), "4 " + std::string(fields) + "\n") << line;
  }

  // The second half applies such lines to a table, since leaving a field out matters only once the
  // slot's own values have to fill the gap.
  SlotTable slots{};
  slots[4] = {5148, 8, 1};  // an Apache 4 holding TOW; slot 5 is empty
  const LoadoutTextReading reading = Read(kVersionLine + "[Apache]\n4 rounds 12\n5 rounds 30 shots 2\n"s);
  ASSERT_TRUE(reading.slots) << ErrorsOf(reading);
  // NamedSlotChanges needs the present slots to fill in what the lines leave out, so it gets the
  // same table that the changes are then applied to. Slot 4 goes from 8 rounds to 12 and keeps its
  // code and shots; slot 5 takes 30 rounds and 2 shots and keeps code 0.
  ApplySlotChanges(slots, NamedSlotChanges(slots, *reading.slots));
  EXPECT_EQ(slots[4], (LoadoutSlot{5148, 12, 1}));
  EXPECT_EQ(slots[5], (LoadoutSlot{0, 30, 2})) << "a partial line on an empty slot";
}

// weapon "NAME": a WEAP.DB name of a weapon that is there, trimmed, in any
// ASCII case, matching one weapon only.
TEST(ReadLoadoutText, AWeaponByItsName) {
  // The number is the weapon the name must lead to; 0 marks a line that must be refused.
  const std::pair<const char*, int> named[] = {
      {"weapon \"HellFire\"", 15},
      {"weapon \"hellfire\"", 15},
      {"weapon \"  Stinger \"", 16},
      {"WEAPON \"STINGER II\"", 18},
      {"weapon \"Hydra 70, 2.75\"", 0},  // the name holds a quote: only its number names it
      {"weapon \"Rockets, 70 mm # pod\"", 20},
      {"weapon \"H\xC3\xB6llenfeuer\"", 21},
  };
  for (const auto& [fields, weapon] : named) {
    // The comment at the end is there on purpose. In the case of weapon 20 the name itself holds a
    // #, so the reader has to pass over the one in the quotes and still stop at the one after
    // them.
    const std::string line = "3 "s + fields + " rounds 8 shots 1  # a comment";
    const LoadoutTextReading reading = Read(kVersionLine + "[Apache]\n"s + line + "\n");
    if (weapon == 0) {
      EXPECT_FALSE(reading.slots) << line;
      continue;
    }
    EXPECT_EQ(NamedOf(reading), "3 " + Describe(LoadoutSlot{WeaponCodeOf(weapon), 8, 1}) + "\n") << line;
  }
  // Column 10 is the opening quote: the slot number takes column 1, the word weapon columns 3 to
  // 8. A lookup that fails points there, while an unclosed name points one past the end of the
  // line, at column 28 for the 27 characters of that case. A quoted word is accepted only where a
  // name may stand, and is shown with its quotes where it may not.
  ExpectLineErrors({
      {"[Apache]", "3 weapon \"TOW\" rounds 1",
       "3:10: more than one weapon in WEAP.DB is named \"TOW\": weapon 17 \"TOW\", weapon 22 \"Tow\"\n"},
      {"[Apache]", "3 weapon \"Stingr\"", "3:10: no weapon in WEAP.DB is named \"Stingr\"\n"},
      {"[Apache]", "3 weapon \"Sting\"",
       "3:10: no weapon in WEAP.DB is named \"Sting\" (names like it: weapon 16 \"Stinger\", weapon 18 \"Stinger II\")\n"},
      {"[Apache]", "3 weapon \"Gun\"",
       "3:10: no weapon in WEAP.DB is named \"Gun\" (names like it: weapon 30 \"Gun 30\", weapon 31 \"Gun 31\", weapon 32 "
       "\"Gun 32\", weapon 33 \"Gun 33\", weapon 34 \"Gun 34\" and 3 more)\n"},
      {"[Apache]", "3 weapon \"Gun 30\"",
       "3:10: more than one weapon in WEAP.DB is named \"Gun 30\": weapon 30 \"Gun 30\", weapon 37 \"GUN 30\"\n"},
      {"[Apache]", "3 weapon \"Hidden\"", "3:10: no weapon in WEAP.DB is named \"Hidden\"\n"},
      {"[Apache]", "3 weapon \"\" rounds 1", "3:10: expected a weapon name between the quotes\n"},
      {"[Apache]", "3 weapon \" \t \"", "3:10: expected a weapon name between the quotes\n"},
      {"[Apache]", "3 weapon \"HellFire rounds 1", "3:28: expected \" at the end of the weapon name\n"},
      {"[Apache]", "3 weapon \"HellFire\"rounds 1", ""},  // the closing quote ends the name's token
      {"[Apache]", "3 code \"HellFire\"", "3:8: expected a weapon code after code, not \"HellFire\"\n"},
      {"[Apache]", "3 rounds \"8\"", "3:10: expected a number of rounds after rounds, not \"8\"\n"},
      {"[Apache]", "\"3\" empty", "3:1: expected a slot number or a helicopter heading such as [Apache], not \"3\"\n"},
  });
}

// Pairs the last accepted value of each range with the first one refused. Slot limits depend on
// the helicopter (13 on the Black Hawk, 9 on the others), while the number limits come from the
// width of the field: 16 bits with a sign for code and rounds, 8 bits without one for shots.
TEST(ReadLoadoutText, EveryLimitAtAndPastItsEdge) {
  // Far more digits than any integer type holds. Such a number must still be refused as out of
  // range and not wrap round into an accepted one.
  const std::string nines(1000, '9');
  // Messages show at most 20 characters of a long word, the minus sign counted: 20 nines, or a
  // minus and 19 nines, then three dots. Length alone is no fault, as the last case shows: a long
  // row of zeros before 255 still reads as 255.
  ExpectLineErrors({
      {"[Apache]", "0 empty", "3:1: there is no slot 0 on the Apache (it has 9)\n"},
      {"[Apache]", "1 empty", ""},
      {"[Apache]", "9 empty", ""},
      {"[Apache]", "10 empty", "3:1: there is no slot 10 on the Apache (it has 9)\n"},
      {"[Apache]", "-1 empty", "3:1: there is no slot -1 on the Apache (it has 9)\n"},
      {"[Black Hawk]", "13 empty", ""},
      {"[Black Hawk]", "14 empty", "3:1: there is no slot 14 on the Black Hawk (it has 13)\n"},
      {"[KOR]", "9 empty", ""},
      {"[KOR]", "10 empty", "3:1: there is no slot 10 on the KOR (it has 9)\n"},
      {"[Osprey]", "9 empty", ""},
      {"[Osprey]", "10 empty", "3:1: there is no slot 10 on the Osprey (it has 9)\n"},
      {"[Apache]", "1 weapon 0 rounds 0 shots 0", "3:10: weapon number must be 1 to 100, not 0\n"},
      {"[Apache]", "1 weapon 101 rounds 0 shots 0", "3:10: weapon number must be 1 to 100, not 101\n"},
      {"[Apache]", "1 weapon -5 rounds 0 shots 0", "3:10: weapon number must be 1 to 100, not -5\n"},
      {"[Apache]", "1 code -32768 rounds -32768 shots 0", ""},
      {"[Apache]", "1 code 32767 rounds 32767 shots 255", ""},
      {"[Apache]", "1 code -32769 rounds 0 shots 0", "3:8: code must be -32768 to 32767, not -32769\n"},
      {"[Apache]", "1 code 32768 rounds 0 shots 0", "3:8: code must be -32768 to 32767, not 32768\n"},
      {"[Apache]", "1 code 0 rounds -32769 shots 0", "3:17: rounds must be -32768 to 32767, not -32769\n"},
      {"[Apache]", "1 code 0 rounds 32768 shots 0", "3:17: rounds must be -32768 to 32767, not 32768\n"},
      {"[Apache]", "1 code 0 rounds 0 shots -1", "3:25: shots must be 0 to 255, not -1\n"},
      {"[Apache]", "1 code 0 rounds 0 shots 256", "3:25: shots must be 0 to 255, not 256\n"},
      // a thousand digits: held, not overflowed, and cut short in the message
      {"[Apache]", nines + " empty", "3:1: there is no slot 99999999999999999999... on the Apache (it has 9)\n"},
      {"[Apache]", "1 weapon " + nines + " rounds 0 shots 0",
       "3:10: weapon number must be 1 to 100, not 99999999999999999999...\n"},
      {"[Apache]", "1 code -" + nines + " rounds 0 shots 0",
       "3:8: code must be -32768 to 32767, not -9999999999999999999...\n"},
      {"[Apache]", "1 code 0 rounds " + nines + " shots 0",
       "3:17: rounds must be -32768 to 32767, not 99999999999999999999...\n"},
      {"[Apache]", "1 code 0 rounds 0 shots " + nines, "3:25: shots must be 0 to 255, not 99999999999999999999...\n"},
      {"[Apache]", "1 code 0 rounds 0 shots 0000000000000000000000000000000255", ""},
  });
}

// A number out of range does not stop the line, because the reader still knows where the next
// field begins. A word that is no number does stop it: in the last case "rounds x" ends the
// reading, so the 999 after shots is not reported.
TEST(ReadLoadoutText, EveryNumberOutOfRangeOnALineIsTold) {
  ExpectLineErrors({
      {"[Apache]", "1 weapon 101 rounds 99999 shots 300",
       "3:10: weapon number must be 1 to 100, not 101\n"
       "3:21: rounds must be -32768 to 32767, not 99999\n"
       "3:33: shots must be 0 to 255, not 300\n"},
      // after a range error the line is still read, up to a word out of place
      {"[Apache]", "1 code 40000 rounds 1 shots 1 2",
       "3:8: code must be -32768 to 32767, not 40000\n"
       "3:31: expected the end of the line after the shots, not 2\n"},
      {"[Apache]", "1 weapon 0 rounds x shots 999", "3:10: weapon number must be 1 to 100, not 0\n"
                                                     "3:19: expected a number of rounds after rounds, not x\n"},
  });
}

// Two rules give the positions. When the line ends too soon the column is one past its last
// character, as in 3:2 for the lone "3"; when a wrong word stands there, the column is that word's
// first character and the message adds what was found. The fields have one order, weapon or code,
// then rounds, then shots, and what may follow shrinks as they are read.
TEST(ReadLoadoutText, SaysWhatWasExpectedWhereTheLineGoesWrong) {
  // The last cases hold control bytes. They appear in escaped form in the message, so that
  // printing an error cannot act on a terminal. A CR with no LF after it ends no line: it stays
  // part of the word, which is then not "empty".
  ExpectLineErrors({
      {"[Apache]", "3", "3:2: expected weapon, code, empty, rounds or shots after the slot number\n"},
      {"[Apache]", "3 wepon 10 rounds 1 shots 1",
       "3:3: expected weapon, code, empty, rounds or shots after the slot number, not wepon\n"},
      {"[Apache]", "3 weapon", "3:9: expected a weapon number or name after weapon\n"},
      {"[Apache]", "3 weapon ten rounds 1 shots 1", "3:10: expected a weapon number or name after weapon, not ten\n"},
      {"[Apache]", "3 weapon 1.5 rounds 1 shots 1", "3:10: expected a weapon number or name after weapon, not 1.5\n"},
      {"[Apache]", "3 code 0x10 rounds 1 shots 1", "3:8: expected a weapon code after code, not 0x10\n"},
      {"[Apache]", "3 code - rounds 1 shots 1", "3:8: expected a weapon code after code, not -\n"},
      {"[Apache]", "3 weapon 10 10", "3:13: expected rounds, shots or the end of the line after the weapon, not 10\n"},
      {"[Apache]", "3 code 10 shot 1", "3:11: expected rounds, shots or the end of the line after the code, not shot\n"},
      {"[Apache]", "3 weapon 10 shots 1 rounds 1", "3:21: expected the end of the line after the shots, not rounds\n"},
      {"[Apache]", "3 rounds 1 rounds 2", "3:12: expected shots or the end of the line after the rounds, not rounds\n"},
      {"[Apache]", "3 rounds 1 code 2", "3:12: expected shots or the end of the line after the rounds, not code\n"},
      {"[Apache]", "3 weapon 10 rounds", "3:19: expected a number of rounds after rounds\n"},
      {"[Apache]", "3 weapon 10 rounds x shots 1", "3:20: expected a number of rounds after rounds, not x\n"},
      {"[Apache]", "3 weapon 10 rounds 5 shot 1", "3:22: expected shots or the end of the line after the rounds, not shot\n"},
      {"[Apache]", "3 weapon 10 rounds 5 shots", "3:27: expected a number of shots after shots\n"},
      {"[Apache]", "3 weapon 10 rounds 5 shots 1;", "3:28: expected a number of shots after shots, not 1;\n"},
      {"[Apache]", "3 weapon 10 rounds 5 shots 1 2", "3:30: expected the end of the line after the shots, not 2\n"},
      {"[Apache]", "3 empty 0", "3:9: expected the end of the line after empty, not 0\n"},
      {"[Apache]", "3 empty rounds 0 shots 0", "3:9: expected the end of the line after empty, not rounds\n"},
      {"[Apache]", "3weapon 10 rounds 1 shots 1",
       "3:1: expected a slot number or a helicopter heading such as [Apache], not 3weapon\n"},
      {"[Apache]", "Black Hawk", "3:1: expected a slot number or a helicopter heading such as [Apache], not Black\n"},
      // only spaces and tabs part tokens, and control bytes never reach the message
      {"[Apache]", "3 code 1 rounds 1 shots 1\v", "3:25: expected a number of shots after shots, not 1\\x0b\n"},
      {"[Apache]", "3 \x1b[2J", "3:3: expected weapon, code, empty, rounds or shots after the slot number, not \\e[2J\n"},
      {"[Apache]", "3 empty\r5 empty",
       "3:3: expected weapon, code, empty, rounds or shots after the slot number, not empty\\r5\n"},
  });
}

// ---------------------------------------------------------------------------
// The reader: sections, versions, line ends and whole files

struct FileCase {
  const char* what;
  // The whole file, its version line included, unlike the line cases above, so that these cases
  // can also vary the first line and the headings.
  std::string file;
  std::string errors;
};

// Checks the list of errors and also that slots are given exactly when that list is empty. A
// caller may therefore take the presence of slots as the sign that the whole file was read without
// fault.
void ExpectFileErrors(const std::vector<FileCase>& cases) {
  for (const FileCase& c : cases) {
    const LoadoutTextReading reading = Read(c.file);
    EXPECT_EQ(ErrorsOf(reading), c.errors) << c.what;
    EXPECT_EQ(reading.slots.has_value(), reading.errors.empty()) << c.what;
  }
}

// One mistake should not set off a string of others. Slot lines without a section are reported
// once, and under an unknown heading slot numbers go unchecked, as there is no count to hold them
// against, while weapon and field values are still checked. A slot counts as named even when its
// first line was faulty, and by its value, so "+01" under [APACHE] repeats "1" under [Apache].
TEST(ReadLoadoutText, Sections) {
  // A std::string copy, so that the cases can join plain literals to it.
  const std::string v = kVersionLine;
  ExpectFileErrors({
      {"a slot line before any section, reported once", v + "1 empty\n2 empty\n[Apache]\n1 empty\n",
       "2:1: expected a helicopter heading such as [Apache] before the first slot line\n"},
      {"lines after the misplaced one still checked", v + "1 empty\n2 weapon 0 rounds 1 shots 1\n",
       "2:1: expected a helicopter heading such as [Apache] before the first slot line\n"
       "3:10: weapon number must be 1 to 100, not 0\n"},
      {"an unknown helicopter", v + "[Chinook]\n1 empty\n",
       "2:2: there is no helicopter named Chinook (the helicopters are Apache, Black Hawk, KOR and Osprey)\n"},
      {"an unknown helicopter's lines: fields checked, slot numbers not",
       v + "[ Chin ook ]\n99 weapon 0 rounds 0 shots 0\n",
       "2:3: there is no helicopter named Chin ook (the helicopters are Apache, Black Hawk, KOR and Osprey)\n"
       "3:11: weapon number must be 1 to 100, not 0\n"},
      {"a long name cut short, never inside a character", v + "[Hubschrauberstaffel\xC3\xBC" "berlang]\n",
       "2:2: there is no helicopter named Hubschrauberstaffel... (the helicopters are Apache, Black Hawk, KOR and "
       "Osprey)\n"},
      {"a known heading after an unknown one", v + "[Chinook]\n1 empty\n[KOR]\n10 empty\n",
       "2:2: there is no helicopter named Chinook (the helicopters are Apache, Black Hawk, KOR and Osprey)\n"
       "5:1: there is no slot 10 on the KOR (it has 9)\n"},
      {"no closing bracket", v + "[Apache\n", "2:8: expected ] after the helicopter name\n"},
      {"no closing bracket before the comment", v + "[Apache # ]\n", "2:8: expected ] after the helicopter name\n"},
      {"no name", v + "[]\n", "2:1: expected a helicopter name between [ and ]\n"},
      {"blanks for a name", v + "  [ \t ]\n", "2:3: expected a helicopter name between [ and ]\n"},
      {"more after the heading", v + "[Apache] 1 empty\n",
       "2:10: expected the end of the line after the heading, not 1\n"},
      {"the same slot twice in a section repeated", v + "[Apache]\n1 empty\n[KOR]\n1 empty\n[APACHE]\n+01 empty\n",
       "7:1: slot 1 of the Apache is named twice (first on line 3)\n"},
      {"named twice after a faulty first naming", v + "[Apache]\n1 weapon 0 rounds 0 shots 0\n1 empty\n",
       "3:10: weapon number must be 1 to 100, not 0\n"
       "4:1: slot 1 of the Apache is named twice (first on line 3)\n"},
      {"a second naming with a mistake reports the mistake", v + "[Apache]\n1 empty\n1 weapon 0 rounds 0 shots 0\n",
       "4:10: weapon number must be 1 to 100, not 0\n"},
  });
}

// Coming back to a helicopter adds to its earlier section and does not replace it. The headings
// are matched in any case, so [apache] goes on where [Apache] left off.
TEST(ReadLoadoutText, ARepeatedSectionMergesItsSlots) {
  const LoadoutTextReading reading =
      Read(kVersionLine + "[Apache]\n1 empty\n[KOR]\n1 code 1 rounds 2 shots 3\n[apache]\n2 code 4 rounds 5 shots 6\n"s);
  // Listed by place in the table, not in the order of the file. Slot 1 of the KOR is 23.
  EXPECT_EQ(NamedOf(reading), "1 {0, 0, 0}\n2 {4, 5, 6}\n23 {1, 2, 3}\n");
}

TEST(ReadLoadoutText, VersionLine) {
  // The three bytes of a UTF-8 byte-order mark. One of them is skipped and does not count as a
  // column; a second one is taken as text and spoils the version line.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string rest = "[Apache]\n1 empty\n";
  // The version stands in column 19, after the 18 characters of "# koredit loadout ". A whole
  // number above 1 is called newer, however many digits it has; 0, a negative number or a word is
  // called unknown. Zero bytes are dropped at the end of the file but are an error inside a line.
  ExpectFileErrors({
      {"an empty file", "", "1:1: not a koredit loadout file\n"},
      {"some other text, read no further", "hello\n" + rest + "2 nonsense\n", "1:1: not a koredit loadout file\n"},
      {"no version", "# koredit loadout\n" + rest, "1:1: not a koredit loadout file\n"},
      {"a blank for a version", "# koredit loadout \n" + rest, "1:1: not a koredit loadout file\n"},
      {"two blanks before the version", "# koredit loadout  1\n" + rest, "1:1: not a koredit loadout file\n"},
      {"more after the version", "# koredit loadout 1 beta\n" + rest, "1:1: not a koredit loadout file\n"},
      {"a comment after the version", "# koredit loadout 1 # note\n" + rest, ""},
      {"zero bytes at the end, as a file written over in place may have", "# koredit loadout 1\n" + rest + std::string(9, '\0'), ""},
      {"a zero byte inside a line", "# koredit loadout 1\n[Apache]\n1 empty" + std::string(1, '\0') + "\n",
       "3:3: expected weapon, code, empty, rounds or shots after the slot number, not empty\\x00\n"},
      {"a comment right after the version", "# koredit loadout 1# note\n" + rest, ""},
      {"a newer version and a comment", "# koredit loadout 2 # note\n" + rest,
       "1:19: loadout format version 2 is newer than this koredit reads (1)\n"},
      {"only a comment for a version", "# koredit loadout # 1\n" + rest, "1:1: not a koredit loadout file\n"},
      {"no blank after #", "#koredit loadout 1\n" + rest, "1:1: not a koredit loadout file\n"},
      {"another case", "# Koredit Loadout 1\n" + rest, "1:1: not a koredit loadout file\n"},
      {"a blank before it", " # koredit loadout 1\n" + rest, "1:1: not a koredit loadout file\n"},
      {"the version line on line 2", "\n# koredit loadout 1\n" + rest, "1:1: not a koredit loadout file\n"},
      {"trailing blanks", "# koredit loadout 1 \t \n" + rest, ""},
      {"the version line alone, no line end", "# koredit loadout 1", ""},
      {"a newer version, read no further", "# koredit loadout 2\n" + rest + "2 nonsense\n",
       "1:19: loadout format version 2 is newer than this koredit reads (1)\n"},
      {"a far newer version", "# koredit loadout 1" + std::string(1000, '0') + "\n",
       "1:19: loadout format version 10000000000000000000... is newer than this koredit reads (1)\n"},
      {"version 0", "# koredit loadout 0\n" + rest,
       "1:19: loadout format version 0 is not one this koredit knows (it reads version 1)\n"},
      {"a negative version", "# koredit loadout -1\n" + rest,
       "1:19: loadout format version -1 is not one this koredit knows (it reads version 1)\n"},
      {"a word for a version", "# koredit loadout one\n" + rest,
       "1:19: loadout format version one is not one this koredit knows (it reads version 1)\n"},
      {"a fraction for a version", "# koredit loadout 1.0\n" + rest,
       "1:19: loadout format version 1.0 is not one this koredit knows (it reads version 1)\n"},
      {"a byte-order mark", bom + kVersionLine + rest, ""},
      {"a byte-order mark is not counted in columns", bom + "# koredit loadout 3\n",
       "1:19: loadout format version 3 is newer than this koredit reads (1)\n"},
      {"two byte-order marks", bom + bom + kVersionLine + rest, "1:1: not a koredit loadout file\n"},
  });
}

// Line ends must change neither the slots nor the positions of errors: the CR belongs to the line
// end and is not counted or shown as part of the last word.
TEST(ReadLoadoutText, CrLfReadsLikeLf) {
  // Already mixes both kinds of line end, a comment line closing with CR LF and the rest with LF.
  // One file may therefore use both. WithCrLf gives that comment line two CRs, which must do no
  // harm either.
  const std::string file = kVersionLine +
                           "# a comment\r\n\n[Apache]  \n1 weapon 10 rounds 1200 shots 10 # gun\n2 empty\n"
                           "[KOR]\n3 code -7 rounds 5 shots 0\n"s;
  const std::string faulty = file + "4 code 1 rounds 1 shots 300\n[Osprey\n";
  EXPECT_EQ(NamedOf(Read(WithCrLf(file))), NamedOf(Read(file)));
  EXPECT_EQ(NamedOf(Read(file)), "1 {4972, 1200, 10}\n2 {0, 0, 0}\n25 {-7, 5, 0}\n");
  EXPECT_EQ(ErrorsOf(WithCrLf(faulty)), ErrorsOf(faulty));
  // Fixes the actual errors. The comparison above would also hold if both forms went wrong in the
  // same way.
  EXPECT_EQ(ErrorsOf(faulty), "9:25: shots must be 0 to 255, not 300\n10:8: expected ] after the helicopter name\n");
  // a CR LF version line, and a CR that ends the file
  EXPECT_EQ(NamedOf(Read("# koredit loadout 1\r\n[Apache]\r\n1 empty\r")), "1 {0, 0, 0}\n");
}

// ---------------------------------------------------------------------------
// The reader: how the file's text is stored

enum class Order { kLittleEndian, kBigEndian };

// The units as a UTF-16 file holds them, after its byte-order mark.
std::string Utf16File(std::u16string_view text, Order order) {
  // A std::string serves as a byte buffer here. It keeps zero bytes, and the high byte of each
  // ASCII character is zero.
  std::string out;
  // The byte-order mark is put in front as one more unit and split like the others, so it comes
  // out as FF FE or FE FF to match the order asked for.
  for (const char16_t unit : u"\uFEFF" + std::u16string(text)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += order == Order::kBigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// Notepad's "Unicode" and Windows PowerShell's > save UTF-16 LE with a
// byte-order mark, and BE is the other form with one: each reads as the
// same text in UTF-8 does, with LF or CR LF, errors and all.
TEST(ReadLoadoutText, Utf16WithAByteOrderMarkReadsAsUtf8Does) {
  struct Case {
    const char* what;
    // Must be the same text as utf8 below, apart from zero characters at its end, which the reader
    // drops. The test compares the two readings with each other, not with a fixed answer.
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {"slots by number, by name and emptied",
       u"# koredit loadout 1\n# from KOR.EXE\n[Apache]\n1 weapon 10 rounds 1200 shots 10 # gun\n"
       u"4 weapon \"H\u00F6llenfeuer\" rounds 8\n[Osprey]\n9 empty\n",
       "# koredit loadout 1\n# from KOR.EXE\n[Apache]\n1 weapon 10 rounds 1200 shots 10 # gun\n"
       "4 weapon \"H\xC3\xB6llenfeuer\" rounds 8\n[Osprey]\n9 empty\n"},
      {"a character past U+FFFF in a comment", u"# koredit loadout 1\n[KOR] # \U0001F681\n2 rounds 3\n",
       "# koredit loadout 1\n[KOR] # \xF0\x9F\x9A\x81\n2 rounds 3\n"},
      {"errors on ASCII lines", u"# koredit loadout 1\n[Apache]\n3 shots 300\n[Chinook]\n",
       "# koredit loadout 1\n[Apache]\n3 shots 300\n[Chinook]\n"},
      {"a newer version", u"# koredit loadout 2\n", "# koredit loadout 2\n"},
      {"no version line", u"hello\n", "hello\n"},
      {"zero characters at the end", std::u16string(u"# koredit loadout 1\n[Apache]\n1 empty\n") + u'\0' + u'\0',
       "# koredit loadout 1\n[Apache]\n1 empty\n"},
  };
  // Runs each text in both byte orders and with both line ends, four files a case, each against
  // the one UTF-8 form with LF.
  for (const Case& c : cases) {
    for (const Order order : {Order::kLittleEndian, Order::kBigEndian}) {
      for (const bool crlf : {false, true}) {
        std::u16string text = c.utf16;
        if (crlf) {
          text.clear();
          // The CR is added to the text before it is encoded, so that it becomes a full two-byte
          // unit. Putting single CR bytes into the finished file would shift every byte after
          // them.
          for (const char16_t unit : c.utf16) text += unit == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, unit);
        }
        const std::string file = Utf16File(text, order);
        // Names the text, byte order and line end in a failure, since four files share each case.
        const std::string how = std::string(c.what) + (order == Order::kBigEndian ? ", BE" : ", LE") +
                                (crlf ? ", CR LF" : ", LF");
        EXPECT_EQ(NamedOf(Read(file)), NamedOf(Read(c.utf8))) << how;
        EXPECT_EQ(ErrorsOf(file), ErrorsOf(c.utf8)) << how;
        // BeginsAsLoadoutText takes the raw bytes of the file, so it has to know the UTF-16 forms
        // as well and give the same answer for them as for UTF-8.
        EXPECT_TRUE(BeginsAsLoadoutText(file) == BeginsAsLoadoutText(c.utf8)) << how;
      }
    }
  }
  // A fixed answer for one case, because the loop would also pass if both forms failed alike.
  // Weapon 21 is code 4576 + 20 * 44 = 5456, found by its name, and its shots were left out.
  EXPECT_EQ(NamedOf(Read(Utf16File(cases[0].utf16, Order::kLittleEndian))),
            "1 {4972, 1200, 10}\n4 {5456, 8, -}\n40 {0, 0, 0}\n");
}

// A column counts the file's own units: in UTF-16 one a character (two past
// U+FFFF), where the same line in UTF-8 counts bytes; a file that is not
// whole UTF-16 is told where it goes wrong, and a comment may still hold
// anything.
TEST(ReadLoadoutText, Utf16ColumnsAndFaults) {
  // The text without a byte-order mark; Utf16File adds that when the bytes are made.
  const std::u16string version = u"# koredit loadout 1\n";
  // Built from a single unit, since half of a surrogate pair cannot be written as a character in a
  // literal.
  const std::u16string lone = std::u16string(1, char16_t{0xD83D});  // the first half of U+1F681
  const std::u16string lowAlone = std::u16string(1, char16_t{0xDE81});  // the second
  struct Case {
    const char* what;
    std::u16string text;
    std::string errors;
  };
  // Columns count units: in the weapon name case the quote is column 10, the character past U+FFFF
  // takes 11 and 12, and so the lone half is reported at 13. A lone first half is a fault whether
  // a plain character, a quote or the end of the file follows it, but in a comment it is passed
  // over.
  const Case cases[] = {
      {"past a character of two bytes in UTF-8", version + u"[Apache]\n3 weapon \"H\u00F6llenfeuer\" shots 300\n",
       "3:30: shots must be 0 to 255, not 300\n"},
      {"a heading's words past one", version + u"[\u00D6sprey]\n", "2:2: there is no helicopter named \u00D6sprey "
       "(the helicopters are Apache, Black Hawk, KOR and Osprey)\n"},
      {"a surrogate alone in a weapon's name", version + u"[Apache]\n3 weapon \"\U0001F681" + lone + u"\"\n",
       "3:13: line 3 is not valid UTF-16: it has half of a character (a surrogate) without the other half\n"},
      {"the second half alone", version + u"[KOR]\n1 " + lowAlone + u"\n",
       "3:3: line 3 is not valid UTF-16: it has half of a character (a surrogate) without the other half\n"},
      {"the first half with no second after it", version + u"[KOR]\n1 rounds 1 " + lone + u"x\n",
       "3:12: line 3 is not valid UTF-16: it has half of a character (a surrogate) without the other half\n"},
      {"the first half at the end of the file", version + u"[KOR]\n1 rounds 1 " + lone,
       "3:12: line 3 is not valid UTF-16: it has half of a character (a surrogate) without the other half\n"},
      {"a surrogate alone in a comment", version + u"[KOR]\n1 rounds 1 # " + lone + u"\n", ""},
  };
  for (const Case& c : cases) {
    for (const Order order : {Order::kLittleEndian, Order::kBigEndian}) {
      // The expected text is the same for both orders: the byte order must not show in a message
      // or a column.
      EXPECT_EQ(ErrorsOf(Utf16File(c.text, order)), c.errors) << c.what;
    }
  }
  // The same line in UTF-8: its column in bytes.
  EXPECT_EQ(ErrorsOf(kVersionLine + "[Apache]\n3 weapon \"H\xC3\xB6llenfeuer\" shots 300\n"s),
            "3:31: shots must be 0 to 255, not 300\n");

  // An odd number of bytes: the file ends inside a character, after the
  // last whole one of its last line; its lines are read all the same.
  for (const Order order : {Order::kLittleEndian, Order::kBigEndian}) {
    // The last line is a comment of five units: the #, the blank, two for the character past
    // U+FFFF and the x. The odd byte is therefore reported at column 6.
    const std::string whole = Utf16File(version + u"[Apache]\n3 shots 300\n# \U0001F681x", order);
    EXPECT_EQ(ErrorsOf(whole + "\x00"s), "3:9: shots must be 0 to 255, not 300\n"
                                         "4:6: the file ends inside a UTF-16 character (it has an odd number of bytes)\n");
    // Here the text ends with a line end, so the odd byte starts a line of its own and is reported
    // at 4:1.
    EXPECT_EQ(ErrorsOf(Utf16File(version + u"[Apache]\n1 empty\n", order) + "x"),
              "4:1: the file ends inside a UTF-16 character (it has an odd number of bytes)\n");
    // Without a version line the file is not taken for a loadout, and the odd byte goes
    // unmentioned.
    EXPECT_EQ(ErrorsOf(Utf16File(u"hello", order) + "x"), "1:1: not a koredit loadout file\n");
  }
}

// Text outside the comments must be UTF-8: a file saved as "ANSI" (code page
// 1252 here) is told line by line; its comments, and a file whose every
// byte is ASCII, read as before.
TEST(ReadLoadoutText, TextThatIsNotUtf8IsToldByItsLine) {
  // The end shared by these messages. Each case puts the line number in front of it, which the
  // message repeats from its position.
  const std::string notUtf8 = " is not UTF-8 (saved as ANSI? save it as UTF-8)\n";
  const std::string bom = "\xEF\xBB\xBF";
  // Each column is that of the first byte that is not UTF-8, and such a line gives one error
  // however many bad bytes it has. A heading that cannot be read opens no section, so the slot
  // line below it is reported as well. Some literals are split after \xDC because the letters "be"
  // are hex digits and would otherwise be taken into the escape.
  ExpectFileErrors({
      {"a weapon's name in code page 1252", kVersionLine + "[Apache]\n3 weapon \"Gatling \xDC" "bel\" rounds 8\n"s,
       "3:19: line 3" + notUtf8},
      {"the same after a byte-order mark", bom + kVersionLine + "[Apache]\n3 weapon \"Gatling \xDC" "bel\"\n",
       "3:19: line 3" + notUtf8},
      {"a # inside the quotes starts no comment", kVersionLine + "[Apache]\n3 weapon \"a # \xDC\"\n"s,
       "3:15: line 3" + notUtf8},
      {"a heading", kVersionLine + "[\xD6sprey]\n9 empty\n"s, "2:2: line 2" + notUtf8 +
       "3:1: expected a helicopter heading such as [Apache] before the first slot line\n"},
      {"UTF-8 cut short at the end of a line", kVersionLine + "[KOR]\n1 weapon \"\xC3\"\n"s, "3:11: line 3" + notUtf8},
      {"each such line, and the other errors", kVersionLine + "[Apache]\n1 weapon \"\xE9t\xE9\"\n2 shots 300\n3 rounds \x80\n"s,
       "3:11: line 3" + notUtf8 + "4:9: shots must be 0 to 255, not 300\n5:10: line 5" + notUtf8},
      {"code page 1252 in comments", kVersionLine + "# f\xFCr Hubschrauber\n[KOR] # \xC4\n1 rounds 5 # \xDC" "bel\n"s, ""},
      {"after the version, a comment too", "# koredit loadout 1 # \xFC\n[KOR]\n1 rounds 5\n", ""},
      {"ASCII alone, as any code page saves it", kVersionLine + "[Black Hawk]\n4 weapon \"Stinger\" rounds 16\n"s, ""},
  });
}

// Two good lines and one bad one: the good ones must not be handed over, so that a file is applied
// whole or not at all.
TEST(ReadLoadoutText, AFileWithAnyErrorGivesNothingToApply) {
  const LoadoutTextReading reading =
      Read(kVersionLine + "[Apache]\n1 empty\n2 weapon 10 rounds 1 shots 1\n3 weapon 10 rounds 1 shots 256\n"s);
  EXPECT_FALSE(reading.slots.has_value());
  ASSERT_EQ(reading.errors.size(), 1u);
  EXPECT_EQ(reading.errors[0], (LoadoutTextError{5, 28, "shots must be 0 to 255, not 256"}));
}

// A file with only a heading is valid. Its slots are there but name nothing, which differs from
// the absent slots of a faulty file.
TEST(ReadLoadoutText, AFileNamingNothingReadsCleanly) {
  const LoadoutTextReading reading = Read(kVersionLine + "\n# nothing yet\n[Osprey]\n"s);
  EXPECT_EQ(NamedOf(reading), "");
  // Told apart from a refused file here: there are slots to apply, even though applying them
  // changes nothing.
  EXPECT_TRUE(reading.slots.has_value());
}

// The list stops at twenty errors. One more entry then tells how many were left out, so the list
// is never longer than 21.
TEST(ReadLoadoutText, ListsTwentyErrorsThenCountsTheRest) {
  const auto fileWithBadLines = [](int count) {
    std::string file = kVersionLine + "[Apache]\n"s;
    for (int i = 0; i < count; ++i) file += "x\n";
    return file;
  };
  const LoadoutTextReading twenty = Read(fileWithBadLines(20));
  ASSERT_EQ(twenty.errors.size(), 20u);
  EXPECT_EQ(twenty.errors.back().line, 22);
  EXPECT_EQ(twenty.errors.back().message, "expected a slot number or a helicopter heading such as [Apache], not x");

  const LoadoutTextReading twentyOne = Read(fileWithBadLines(21));
  ASSERT_EQ(twentyOne.errors.size(), 21u);
  EXPECT_EQ(twentyOne.errors.back(), (LoadoutTextError{23, 1, "1 more error not listed"}));

  const LoadoutTextReading thirty = Read(fileWithBadLines(30));
  ASSERT_EQ(thirty.errors.size(), 21u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(thirty.errors[static_cast<std::size_t>(i)].line, 3 + i);
  EXPECT_EQ(thirty.errors.back(), (LoadoutTextError{23, 1, "10 more errors not listed"}));
  EXPECT_FALSE(thirty.slots.has_value());
}

// ---------------------------------------------------------------------------
// The [Names] section: the names a file gives weapons of WEAP.DB

// One "weapon: name" line a weapon the file names ("none" for none).
std::string NamesOf(const LoadoutTextReading& reading) {
  // A refused file gives its errors instead, so a failed comparison says why.
  if (!reading.slots) return "no names: " + ErrorsOf(reading);
  std::string out;
  for (int w = 0; w <= kWeaponCount; ++w) {
    const auto& name = reading.weaponNames[static_cast<std::size_t>(w)];
    // An empty name and no name differ. An empty one comes from "none" and will take the weapon's
    // name away; an absent one means that the file does not speak of the weapon. Names print in
    // the bytes WEAP.DB holds, so an o-umlaut shows as \x94.
    if (name) out += std::to_string(w) + ": " + (name->empty() ? "none" : *name) + "\n";
  }
  return out;
}

// Names are written in UTF-8 in the file and come back in code page 437, where the note sign is
// byte \x0D. A quote inside a name is written twice, so a name that is "Big" with its own quotes
// takes three at either end. Blanks at the ends go; those inside stay.
TEST(ReadLoadoutText, TheNamesSectionGivesWeaponsTheirNames) {
  const struct {
    const char* what;
    std::string lines;
    std::string names;
  } cases[] = {
      {"a name and none", "weapon 16 \"Stinger\"\nweapon 3 none\n", "3: none\n16: Stinger\n"},
      {"any case, blanks and comments", "  WEAPON 100   \"Big Gun\"  # the last one\nWeapon 1 NONE\n",
       "1: none\n100: Big Gun\n"},
      {"blanks inside kept, at the ends trimmed", "weapon 2 \"  7.62 mm Gun X 5  \"\n", "2: 7.62 mm Gun X 5\n"},
      {"a comma, a # and a doubled quote", "weapon 4 \"Hydra 70, 2.75\"\" #4\"\n", "4: Hydra 70, 2.75\" #4\n"},
      {"quotes at the ends", "weapon 5 \"\"\"Big\"\"\"\n", "5: \"Big\"\n"},
      {"glyphs of code page 437", "weapon 6 \"H\xC3\xB6llenfeuer \xE2\x99\xAA\"\n", "6: H\x94llenfeuer \x0D\n"},
      {"30 characters", "weapon 7 \"" + std::string(30, 'x') + "\"\n", "7: " + std::string(30, 'x') + "\n"},
      {"a section of names alone", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LoadoutTextReading reading = Read(kVersionLine + "[Names]\n"s + c.lines);
    EXPECT_EQ(NamesOf(reading), c.names);
    // Weapon names are no slots: a file with only this section still reads cleanly and names no
    // slot.
    EXPECT_EQ(NamedOf(reading), "");
  }
  // Beside the helicopters, in any order and case.
  const LoadoutTextReading both =
      Read(kVersionLine + "[names]\nweapon 15 \"Hellfire\"\n[Apache]\n1 empty\n[NAMES]\nweapon 16 none\n"s);
  EXPECT_EQ(NamesOf(both), "15: Hellfire\n16: none\n");
  EXPECT_EQ(NamedOf(both), "1 {0, 0, 0}\n");
}

TEST(ReadLoadoutText, ANamesLineSaysWhatWasExpected) {
  const std::string head = kVersionLine + "[Names]\n"s;
  // Errors about what a name holds point at its opening quote, column 10 in "weapon 5 ...". A bad
  // UTF-8 byte is told at its own column instead, as on any line. Text that is valid UTF-8 can
  // still be refused when WEAP.DB has no byte for a character. Naming a weapon twice is an error
  // even across two [Names] sections.
  ExpectFileErrors({
      {"not weapon", head + "slot 3 \"x\"\n", "3:1: expected weapon N \"NAME\" or weapon N none under [Names], not slot\n"},
      {"a slot line", head + "3 empty\n", "3:1: expected weapon N \"NAME\" or weapon N none under [Names], not 3\n"},
      {"no number", head + "weapon\n", "3:7: expected a weapon number after weapon\n"},
      {"not a number", head + "weapon \"Stinger\" \"x\"\n", "3:8: expected a weapon number after weapon, not \"Stinger\"\n"},
      {"weapon 0", head + "weapon 0 none\n", "3:8: weapon number must be 1 to 100, not 0\n"},
      {"weapon 101", head + "weapon 101 none\n", "3:8: weapon number must be 1 to 100, not 101\n"},
      {"no name", head + "weapon 5\n", "3:9: expected a weapon name in double quotes, or none, after weapon 5\n"},
      {"a bare name", head + "weapon 5 Stinger\n",
       "3:10: expected a weapon name in double quotes, or none, after weapon 5, not Stinger\n"},
      {"no closing quote", head + "weapon 5 \"Stinger\n", "3:18: expected \" at the end of the weapon name\n"},
      {"an empty name", head + "weapon 5 \"  \"\n",
       "3:10: expected a weapon name between the quotes (none for a weapon without one)\n"},
      {"31 characters", head + "weapon 5 \"" + std::string(31, 'x') + "\"\n",
       "3:10: a weapon name has at most 30 characters, not 31\n"},
      {"a character WEAP.DB cannot hold", head + "weapon 5 \"Gun \xE2\x82\xAC\"\n",
       "3:10: the weapon name holds \xE2\x82\xAC, which WEAP.DB cannot hold\n"},
      {"no UTF-8: told by its line, as any line", head + "weapon 5 \"Gun \xFF\"\n",
       "3:15: line 3 is not UTF-8 (saved as ANSI? save it as UTF-8)\n"},
      {"a control character", head + "weapon 5 \"a\x1b[2Jb\"\n", "3:10: a weapon name holds no control character\n"},
      {"more after the name", head + "weapon 5 \"a\" \"b\"\n", "3:14: expected the end of the line after the name, not \"b\"\n"},
      {"more after none", head + "weapon 5 none 7\n", "3:15: expected the end of the line after the name, not 7\n"},
      {"a weapon named twice", head + "weapon 5 none\n[Apache]\n[Names]\nweapon 5 \"x\"\n",
       "6:1: weapon 5 is named twice (first on line 3)\n"},
  });
}

// Writes part of a loadout: just the chosen slots, under just the headings they need, then the
// names. The result is compared with golden text and then read back.
TEST(WriteLoadoutText, SomeSlotsAndANamesSection) {
  SlotTable slots{};
  slots[3] = {5192, 8, 1};
  // Holds a weapon but is not chosen, so it must not appear in the text. The slot after it is
  // chosen and brings the KOR heading in without it.
  slots[23] = {WeaponCodeOf(1), -1, 0};
  slots[24] = {4577, 5, 5};
  SlotSelection chosen{};
  chosen[3] = true;
  // Chosen but empty. It has to be written as "empty" and not skipped, since a reader takes a slot
  // that is not named as one to leave alone.
  chosen[5] = true;
  chosen[24] = true;
  // Covers each form a name is written in: plain, none for an empty one, a doubled quote,
  // characters outside ASCII as UTF-8, and blanks trimmed at the ends.
  NamedWeapons names{};
  names[15] = "Hellfire";
  names[16] = "";
  names[19] = "Hydra 70, 2.75\" #4";
  names[21] = "H\x94llenfeuer\x0D";
  names[22] = "  blanks around  ";
  WeaponDb db{};
  // Gives slot 3 the name in its comment. That comment comes from the weapon table, not from the
  // names passed for the [Names] section.
  db[15] = Named("Hellfire");
  const std::string expected = R"(# koredit loadout 1
# from kor.exe, 2026-12-23

[Apache]
3   weapon 15    rounds 8       shots 1    # Hellfire
5   empty

[KOR]
2   code 4577    rounds 5       shots 5    # not in the weapon table

[Names]
weapon 15    "Hellfire"
weapon 16    none
weapon 19    "Hydra 70, 2.75"" #4"
weapon 21    "Höllenfeuer♪"
weapon 22    "blanks around"
)";
  // The two pointers in LoadoutTextParts pick what is written. A null selection, or no parts at
  // all, is not the same as a selection with nothing chosen, which writes no slot.
  const std::string text = WriteLoadoutText(slots, db, Names(), "kor.exe", "2026-12-23", WeaponsBy::kNumber,
                                            LoadoutTextParts{&chosen, &names});
  EXPECT_EQ(text, expected);
  const LoadoutTextReading reading = Read(text);
  // Three slots come back, with the slot that was not chosen absent. Read uses another weapon
  // table than the writer did, which is harmless because the file names its weapons by number.
  EXPECT_EQ(NamedOf(reading), "3 {5192, 8, 1}\n5 {0, 0, 0}\n24 {4577, 5, 5}\n");
  EXPECT_EQ(NamesOf(reading), "15: Hellfire\n16: none\n19: Hydra 70, 2.75\" #4\n21: H\x94llenfeuer\x0D\n22: blanks around\n");

  // Nothing chosen and no name: the two first lines alone.
  const SlotSelection none{};
  // Both parts are given but hold nothing, so no heading is written either, not even [Names].
  const NamedWeapons noNames{};
  EXPECT_EQ(WriteLoadoutText(slots, db, Names(), "kor.exe", "d", WeaponsBy::kNumber, LoadoutTextParts{&none, &noNames}),
            "# koredit loadout 1\n# from kor.exe, d\n");
}

// Every name a weapon can have comes back from the file as WEAP.DB holds it.
TEST(WriteLoadoutText, EveryWeaponNameReadsBackAsWeapDbHoldsIt) {
  NamedWeapons names{};
  std::string everyByte;
  // Starts at 1 and leaves out the zero byte, so the string is 255 bytes long, one for each other
  // value.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  // Cuts those bytes into names of at most 30, the longest a name may be. Eight full pieces make
  // 240 bytes and the ninth holds the last 15. Control bytes, the quote and the # are among them,
  // so each must survive being written and read.
  for (int w = 1; w <= 9; ++w) names[static_cast<std::size_t>(w)] = everyByte.substr(static_cast<std::size_t>(w - 1) * 30, 30);
  // Names made of nothing but the characters the format itself uses: the quote, which has to be
  // doubled, and the #, which must not start a comment inside quotes.
  names[10] = "\"";
  names[11] = "\"\"";
  names[12] = "#";
  names[13] = "a\0b";  // a zero character goes, as WEAP.DB drops it
  names[14] = "";
  const LoadoutTextReading reading =
      Read(WriteLoadoutText(SlotTable{}, WeaponDb{}, Names(), "kor.exe", "d", WeaponsBy::kNumber, LoadoutTextParts{nullptr, &names}));
  ASSERT_TRUE(reading.slots) << ErrorsOf(reading);
  for (int w = 1; w <= kWeaponCount; ++w) {
    const auto k = static_cast<std::size_t>(w);
    SCOPED_TRACE(w);
    // Also checks the weapons without a name here: they must stay unnamed after reading, not come
    // back as "none".
    ASSERT_EQ(reading.weaponNames[k].has_value(), names[k].has_value());
    if (!names[k]) continue;
    WeaponDbEntry entry;
    // The expected value takes the same way a name takes into WEAP.DB, so the comparison is with
    // the name as it would be saved, not with the raw string given to the writer.
    NameWeapon(entry, *names[k]);
    EXPECT_EQ(*reading.weaponNames[k], NameAsSaved(entry));
  }
}

// Finding the changes and applying them must be opposites: the changes from before to after,
// applied to before, have to give after.
TEST(ChangedWeaponNamesOf, GivesTheChangesAndApplyingThemGivesTheTable) {
  WeaponDb before{};
  NameWeapon(before[1], "Gun");
  NameWeapon(before[15], "HellFire");
  NameWeapon(before[16], "Stinger");
  WeaponDb after = before;
  NameWeapon(after[15], "Hellfire");
  NameWeapon(after[16], "");
  // Weapon 40 had no name before, so the three changes cover a name replaced, a name taken away
  // and a name added.
  NameWeapon(after[40], "{Not Sure}");
  NameWeapon(after[1], "  Gun");  // the same as saved: no change
  const NamedWeapons changed = ChangedWeaponNamesOf(before, after);
  // Weapon 1 is not counted: its new name differs only by blanks in front, which do not count when
  // saved names are compared.
  EXPECT_EQ(NamedWeaponCount(changed), 3);
  EXPECT_EQ(changed[15], "Hellfire");
  EXPECT_EQ(changed[16], "");
  EXPECT_EQ(changed[40], "{Not Sure}");
  // Starts again from the earlier table, so that the result comes from the changes alone.
  WeaponDb applied = before;
  // Returns the numbers of the weapons whose names really changed, in rising order. That makes a
  // second run return an empty list.
  EXPECT_EQ(ApplyWeaponNames(applied, changed), (std::vector<int>{15, 16, 40}));
  EXPECT_TRUE(SameWeaponNames(applied, after));
  EXPECT_EQ(ApplyWeaponNames(applied, changed), std::vector<int>{}) << "applied twice, nothing changes";
}

// The question is whether the slots and names already hold all that the file asks for. What the
// file leaves out is not compared, so a file that names nothing stands in.
TEST(EditsStandIn, OnlyWhenApplyingTheFileWouldChangeNothing) {
  SlotTable slots{};
  slots[1] = {4972, 1200, 10};
  WeaponDb db{};
  NameWeapon(db[15], "HellFire");
  const struct {
    const char* what;
    std::string body;
    // The answer expected for the file made of the version line and this body.
    bool stands;
  } cases[] = {
      {"nothing named", "", true},
      {"the slot as it is", "[Apache]\n1 weapon 10 rounds 1200 shots 10\n", true},
      {"a field as it is", "[Apache]\n1 rounds 1200\n", true},
      {"another record", "[Apache]\n1 weapon 10 rounds 1201 shots 10\n", false},
      {"a name as it is", "[Names]\nweapon 15 \"HellFire\"\n", true},
      {"an unnamed weapon left so", "[Names]\nweapon 16 none\n", true},
      {"another name", "[Names]\nweapon 15 \"Hellfire\"\n", false},
      {"a name blanked", "[Names]\nweapon 15 none\n", false},
      {"a file with an error", "[Apache]\n1 weapon 10 rounds 1200 shots 10\n2 wepon\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reads against this test's own weapon table, the one EditsStandIn then compares with. In the
    // last case the first slot line matches, but the mistake in the next one leaves nothing to
    // apply, so the answer is false.
    EXPECT_EQ(EditsStandIn(ReadLoadoutText(kVersionLine + c.body, Names(), db), slots, db), c.stands);
  }
}

TEST(NamedSlotChanges, ChangesOnlyTheSlotsTheFileNames) {
  HelicopterNames names;
  DefaultTable defaults;
  LoadDefaults(names, defaults);
  SlotTable before{};
  // Loads the default loadout into the slots first, so that the slots the file does not name have
  // contents that could be lost.
  ApplySlotChanges(before, RestoreDefaults(before, defaults, 1, kSlotCount));
  // Slot 0 belongs to no helicopter and no line can name it. A record put there shows whether
  // applying the changes leaves it alone.
  before[0] = LoadoutSlot{9, 9, 9};

  const LoadoutTextReading reading =
      ReadLoadoutText(kVersionLine + "[Apache]\n1 empty\n[Osprey]\n9 code 7 rounds 8 shots 9\n"s, names, WeaponDb{});
  ASSERT_TRUE(reading.slots) << ErrorsOf(reading);
  // Works on a copy, as the loop below needs the table as it was.
  SlotTable slots = before;
  ApplySlotChanges(slots, NamedSlotChanges(slots, *reading.slots));
  for (int i = 0; i <= kSlotCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Slot 1 of the Apache is emptied and slot 9 of the Osprey, 40 in the table, gets the new
    // record; the other places, slot 0 included, must equal the earlier table.
    if (i == 1) {
      EXPECT_EQ(slots[k], LoadoutSlot{});
    } else if (i == 40) {
      EXPECT_EQ(slots[k], (LoadoutSlot{7, 8, 9}));
    } else {
      EXPECT_EQ(slots[k], before[k]) << "slot " << i;
    }
  }
}

// File, line and column joined by colons and then the message, the form the error texts above use
// with a file name put in front.
TEST(LoadoutErrorLine, NamesFileLineAndColumn) {
  EXPECT_EQ(LoadoutErrorLine("apache.txt", {7, 24, "shots must be 0 to 255, not 300"}),
            "apache.txt:7:24: shots must be 0 to 255, not 300");
}

// ---------------------------------------------------------------------------
// The writer

TEST(WriteLoadoutText, GoldenText) {
  // With no parts given, the writer lists all forty slots under their four headings, empty ones
  // too. The records chosen here cover the ways a line can end: a name, no name, or a code outside
  // the weapon table.
  SlotTable slots{};
  slots[0] = LoadoutSlot{1, 1, 1};  // belongs to no helicopter: never written
  slots[1] = {4972, 1200, 10};
  slots[3] = {5192, 8, 1};
  slots[4] = {WeaponCodeOf(16), 4, 1};
  slots[5] = {WeaponCodeOf(17), 2, 1};
  slots[6] = {WeaponCodeOf(18), 2, 1};
  slots[7] = {WeaponCodeOf(100), 32767, 255};
  slots[8] = {WeaponCodeOf(0), 5, 1};
  // One step below the first weapon: 4576 - 44 = 4532. Slot 13 holds the step above the last,
  // 8976. Both are written as plain codes.
  slots[9] = {4577, -32768, 0};
  // Within the range of the weapon table but not on one of its steps of 44, so it is no weapon.
  // The rounds are the lowest a 16-bit number holds, which also tests the width of that column.
  slots[10] = {-3100, 5, 0};
  // Codes of no weapon are written as they are. Code 0 with rounds or shots left is such a record
  // as well, as the next two show: "empty" is written only when all three fields are 0, or the 7
  // rounds of slot 11 would be lost.
  slots[11] = {0, 7, 0};
  slots[12] = {0, 0, 3};
  slots[13] = {WeaponCodeOf(101), 1, 1};
  slots[23] = {WeaponCodeOf(1), -1, 0};
  slots[40] = {WeaponCodeOf(2), 2500, 10};

  WeaponDb db{};
  db[10] = Named("30 mm Chain Gun (Apache)");
  db[15] = Named("H\x94llenfeuer");  // code page 437 o-umlaut
  // The name takes 11 bytes of the 30, and this turns the 19 blanks after it into zero characters.
  // The comment in the file must end after the name in either case.
  db[15].name.replace(11, 19, std::string(19, '\0'));
  db[16].name = Named("Stinger").name;  // a name but absent
  db[17] = Named("");                   // present, all blanks
  db[18].present = -1;                  // present, all zero characters
  db[100] = Named("  Big Gun");
  // Byte 1 is a control character but has a glyph in code page 437, and the comment shows that
  // glyph.
  db[1] = Named("\x01 Smiley");
  // A line end inside a name would cut the comment in two and leave the rest as a line of the
  // file. It is written as its glyph instead, so the record stays on one line.
  db[2] = Named("Gun #2\n");

  const std::string expected = R"(# koredit loadout 1
# from kor.exe, 2026-12-23

[Apache]
1   weapon 10    rounds 1200    shots 10   # 30 mm Chain Gun (Apache)
2   empty
3   weapon 15    rounds 8       shots 1    # Höllenfeuer
4   weapon 16    rounds 4       shots 1    # no name in WEAP.DB
5   weapon 17    rounds 2       shots 1    # no name in WEAP.DB
6   weapon 18    rounds 2       shots 1    # no name in WEAP.DB
7   weapon 100   rounds 32767   shots 255  # Big Gun
8   code 4532    rounds 5       shots 1    # not in the weapon table
9   code 4577    rounds -32768  shots 0    # not in the weapon table

[Black Hawk]
1   code -3100   rounds 5       shots 0    # not in the weapon table
2   code 0       rounds 7       shots 0    # not in the weapon table
3   code 0       rounds 0       shots 3    # not in the weapon table
4   code 8976    rounds 1       shots 1    # not in the weapon table
5   empty
6   empty
7   empty
8   empty
9   empty
10  empty
11  empty
12  empty
13  empty

[KOR]
1   weapon 1     rounds -1      shots 0    # ☺ Smiley
2   empty
3   empty
4   empty
5   empty
6   empty
7   empty
8   empty
9   empty

[Osprey]
1   empty
2   empty
3   empty
4   empty
5   empty
6   empty
7   empty
8   empty
9   weapon 2     rounds 2500    shots 10   # Gun #2◙
)";
  EXPECT_EQ(WriteLoadoutText(slots, db, Names(), "kor.exe", "2026-12-23"), expected);
}

// Source and date are free text that ends up in the file. A line break in them could otherwise
// start a line that reads as a heading or a slot.
TEST(WriteLoadoutText, KeepsTheSourceNameAndDateOnTheirLine) {
  const std::string text = WriteLoadoutText(SlotTable{}, WeaponDb{}, Names(), "kor\n[Apache]\r.exe", "today\n1 x");
  // Each control character becomes one question mark. The text up to the first blank line must be
  // just two lines, so nothing slipped out of the comment.
  EXPECT_EQ(text.substr(0, text.find("\n\n")), "# koredit loadout 1\n# from kor?[Apache]?.exe, today?1 x");
  const LoadoutTextReading reading = Read(text);
  ASSERT_TRUE(reading.slots) << ErrorsOf(reading);
  // The table was empty, so each slot has to read as all zeros. A heading or slot line that came
  // from the source name would show here or as an error above.
  for (int i = 1; i <= kSlotCount; ++i) EXPECT_EQ((*reading.slots)[static_cast<std::size_t>(i)], AllFieldsOf({})) << i;
}

// Every kind of record, one per slot, and the rest of the table filled
// around them, so that no slot can come back from its neighbour.
SlotTable EveryKindOfRecord() {
  // Eighteen records at the edges: the first and last weapon, the codes just outside the table,
  // the lowest and highest values of each field, and code 0 with and without something in the
  // other fields.
  const LoadoutSlot kinds[] = {
      {WeaponCodeOf(1), 1, 1},     {WeaponCodeOf(100), 2, 2}, {WeaponCodeOf(15), 8, 1},
      {WeaponCodeOf(0), 3, 3},     {WeaponCodeOf(101), 4, 4}, {4577, 5, 5},
      {-32768, 6, 6},              {32767, 7, 7},             {-1, 8, 8},
      {0, 9, 0},                   {0, 0, 9},                 {0, -1, 0},
      {0, 0, 0},                   {5192, -32768, 0},         {5192, 32767, 255},
      {-32768, -32768, 0},         {32767, 32767, 255},       {0, 0, 255},
  };
  SlotTable slots{};
  int i = 1;
  for (const LoadoutSlot& k : kinds) slots[static_cast<std::size_t>(i++)] = k;
  for (; i <= kSlotCount; ++i) {
    // Fills slots 19 to 40. Adding i % 3 leaves each third code a table weapon and moves the
    // others off their step: slot 19 gets 5368 + 1 = 5369, slot 21 keeps 5456. The rounds and
    // shots grow with the slot, so no two of these records are alike.
    slots[static_cast<std::size_t>(i)] = {static_cast<std::int16_t>(WeaponCodeOf(i) + i % 3),
                                          static_cast<std::int16_t>(-100 * i), static_cast<std::uint8_t>(i)};
  }
  return slots;
}

TEST(WriteLoadoutText, EveryKindOfRecordReadsBackTheSame) {
  const SlotTable slots = EveryKindOfRecord();
  WeaponDb db{};
  // Each name ends in a line break and a bracket and holds a #, the characters most likely to
  // upset a reader if they reached the file as they are.
  for (int i = 1; i <= kWeaponCount; ++i) db[static_cast<std::size_t>(i)] = Named("weapon #" + std::to_string(i) + "\r\n]");
  const LoadoutTextReading reading = Read(WriteLoadoutText(slots, db, Names(), "kor.exe", "2026-12-23"));
  ASSERT_TRUE(reading.slots) << ErrorsOf(reading);
  // Slot 0 is in the table but not in the file, so the reading must not name it.
  EXPECT_FALSE((*reading.slots)[0].has_value());
  for (int i = 1; i <= kSlotCount; ++i) {
    const auto& named = (*reading.slots)[static_cast<std::size_t>(i)];
    ASSERT_TRUE(named.has_value()) << "slot " << i;
    // Compared with all three fields set: the writer leaves no field out, so a whole record comes
    // back, not a partial line.
    EXPECT_EQ(Describe(*named), Describe(AllFieldsOf(slots[static_cast<std::size_t>(i)]))) << "slot " << i;
  }
}

TEST(WriteLoadoutText, WeaponNamesDoNotChangeWhatTheFileMeans) {
  const SlotTable slots = EveryKindOfRecord();
  WeaponDb renamed{};
  // A name that reads like the fields of a slot line. It stands after the # and must stay a
  // comment.
  for (int i = 1; i <= kWeaponCount; ++i) renamed[static_cast<std::size_t>(i)] = Named("code 1 rounds 1 shots 1");
  const std::string plain = WriteLoadoutText(slots, WeaponDb{}, Names(), "kor.exe", "d");
  const std::string named = WriteLoadoutText(slots, renamed, Names(), "kor.exe", "d");
  // Makes sure that the names did reach the text. Without this the comparison below would pass
  // even if the writer dropped them.
  EXPECT_NE(plain, named);
  EXPECT_EQ(NamedOf(Read(named)), NamedOf(Read(plain)));
}

// --export --names: a weapon whose name is its alone goes by that name, its
// number as the comment; any other by number. Either file means the same.
TEST(WriteLoadoutText, WeaponsByNameWhereTheNameIsTheirsAlone) {
  SlotTable slots{};
  slots[1] = {WeaponCodeOf(15), 8, 1};   // HellFire
  slots[2] = {WeaponCodeOf(17), 4, 1};   // TOW, and Tow is weapon 22
  slots[3] = {WeaponCodeOf(19), 2, 0};   // a name with a quote
  slots[4] = {WeaponCodeOf(21), 1, 1};   // Höllenfeuer
  slots[5] = {WeaponCodeOf(23), 1, 1};   // not there
  slots[6] = {WeaponCodeOf(20), 9, 9};   // a comma and a #
  slots[7] = {4577, 1, 1};
  // The same table the reader's tests use, with its ambiguous, quoted and absent names, so the
  // writer has to keep to the names the reader can find again.
  const WeaponDb db = NamesDb();
  const std::string text = WriteLoadoutText(slots, db, Names(), "kor.exe", "d", WeaponsBy::kName);
  // Cuts out the Apache's section, from its heading to the blank line before the next one.
  const std::string apache = text.substr(text.find("[Apache]"), text.find("\n\n[Black Hawk]") - text.find("[Apache]"));
  // The weapon column is as wide as its longest entry, here the quoted name of weapon 20, plus two
  // blanks. It is measured in characters, not bytes, so the o-umlaut, two bytes in UTF-8, does not
  // push its line out of step.
  EXPECT_EQ(apache, "[Apache]\n"
                    "1   weapon \"HellFire\"              rounds 8       shots 1    # weapon 15\n"
                    "2   weapon 17                      rounds 4       shots 1    # TOW\n"
                    "3   weapon 19                      rounds 2       shots 0    # Hydra 70, 2.75\" #4\n"
                    "4   weapon \"H\xC3\xB6llenfeuer\"           rounds 1       shots 1    # weapon 21\n"
                    "5   weapon 23                      rounds 1       shots 1    # no name in WEAP.DB\n"
                    "6   weapon \"Rockets, 70 mm # pod\"  rounds 9       shots 9    # weapon 20\n"
                    "7   code 4577                      rounds 1       shots 1    # not in the weapon table\n"
                    "8   empty\n"
                    "9   empty");
  // Has to be read with the table it was written from, since the names mean a weapon only through
  // that table.
  const LoadoutTextReading byName = ReadLoadoutText(text, Names(), db);
  const LoadoutTextReading byNumber = ReadLoadoutText(WriteLoadoutText(slots, db, Names(), "kor.exe", "d"), Names(), db);
  ASSERT_TRUE(byName.slots) << ErrorsOf(byName);
  EXPECT_EQ(NamedOf(byName), NamedOf(byNumber));
  // Checks the beginning against fixed text, 16 characters of it, so that two readings that are
  // wrong in the same way do not pass as equal.
  EXPECT_EQ(NamedOf(byName).substr(0, 16), "1 {5192, 8, 1}\n2");
}

// --set: a helicopter's name, then a slot line, read as the file's lines are.
TEST(ReadSlotSettings, AHelicoptersNameThenASlotLine) {
  // Each string is one setting and brings its own helicopter, so there are no headings. Case,
  // blanks in front and a comment at the end are treated as in a file.
  const LoadoutTextReading reading = ReadSlotSettings(
      {"Apache 3 weapon 15 rounds 16 shots 1", "black hawk 2 empty", "KOR 5 rounds 99", "  OSPREY\t9 weapon \"stinger\"  # a note"},
      Names(), NamesDb());
  // The slots are again numbered through the table: slot 2 of the Black Hawk is 9 + 2 = 11, slot 5
  // of the KOR is 22 + 5 = 27. Fields left out stay open, as in a file.
  EXPECT_EQ(NamedOf(reading), "3 {5192, 16, 1}\n11 {0, 0, 0}\n27 {-, 99, -}\n40 {5236, -, -}\n");

  // The line number in these errors is the place of the setting in the list, from 1, and the
  // column counts from the start of that setting, the helicopter's name included. The name must be
  // whole: neither "Apachee" nor "Black" will do. A slot set twice is refused across settings, and
  // the message points to the earlier one as "--set 1", not as a line.
  const std::pair<std::vector<std::string>, const char*> faulty[] = {
      {{"Apache 3 empty", "KOR 1 rounds 1 shots 300"}, "2:22: shots must be 0 to 255, not 300\n"},
      {{"Chinook 1 empty"},
       "1:1: expected a helicopter's name (Apache, Black Hawk, KOR and Osprey) before the slot, not Chinook\n"},
      {{"Apachee 1 empty"},
       "1:1: expected a helicopter's name (Apache, Black Hawk, KOR and Osprey) before the slot, not Apachee\n"},
      {{"Black 1 empty"}, "1:1: expected a helicopter's name (Apache, Black Hawk, KOR and Osprey) before the slot, not Black\n"},
      {{"Apache"}, "1:7: expected a slot number after Apache\n"},
      {{" Black Hawk  # 2 empty"}, "1:12: expected a slot number after Black Hawk\n"},
      {{""}, "1:1: expected a helicopter's name and a slot line, such as Apache 3 rounds 16\n"},
      {{"Apache x empty"}, "1:8: expected a slot number after Apache, not x\n"},
      {{"Apache 10 empty"}, "1:8: there is no slot 10 on the Apache (it has 9)\n"},
      {{"Apache 3 weapon \"Stingr\""}, "1:17: no weapon in WEAP.DB is named \"Stingr\"\n"},
      {{"Apache 3 empty", "KOR 3 empty", "apache 03 rounds 1"}, "3:8: slot 3 of the Apache is named twice (first in --set 1)\n"},
  };
  for (const auto& [settings, errors] : faulty) {
    const LoadoutTextReading r = ReadSlotSettings(settings, Names(), NamesDb());
    EXPECT_EQ(ErrorsOf(r), errors) << settings.front();
    // One faulty setting refuses them all, just as one faulty line refuses a file.
    EXPECT_FALSE(r.slots.has_value()) << settings.front();
  }
}

}  // namespace
}  // namespace koredit
