// The weapons database file WEAP.DB: the reader (a pure function of the
// file's bytes), the bytes the writer produces, and loading and replacing the
// file on disk. Start-up loads it once; both exits of the main menu save it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fileio/file_error.h"
#include "fileio/folder.h"
#include "weapondb/weapon_db.h"

namespace koredit {

// Fills db from the file's bytes by the field rules, over what db already
// holds (later lines win). Returns the fault text ("WEAP.DB line 7: weapon
// code 9000 is outside the table") when the content crosses a limit; db is
// then unspecified.
std::optional<std::string> ParseWeaponDb(std::string_view bytes, WeaponDb& db);

// Whether bytes read as a weapons database that names at least one weapon
// and is nothing else: every line that is not blank starts with a number
// (a sign and digits, or a point and digits), as the code field of each of
// its records does. The reader passes over a line whose first field is a
// word (it reads as code 0); a file of such lines (a list of accounts, say)
// is no WEAP.DB, whatever the reader makes of it.
bool ReadsAsWeaponDb(std::string_view bytes);

// The bytes SaveWeaponDb writes: one line "code,name" CR LF for each present
// entry from 1 to 100, its name as saved (NameAsSaved), in quotes where the
// reader would misread it; never a zero byte.
std::string FormatWeaponDb(const WeaponDb& db);

struct DbFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A real database is a few kilobytes; a larger file is no database to read.
constexpr std::size_t kWeaponDbMostBytes = 1024 * 1024;

// Reads path within folder (AT_FDCWD for the current one) and returns the
// file it led to; throws FileError when it can't be read or is larger than
// kWeaponDbMostBytes (kErrorTooLarge, naming the file and the limit),
// DbFormatError on a fault in its content.
FileIdentity LoadWeaponDb(WeaponDb& db, int folder, const std::string& path);

// Replaces path safely (fileio/replace_file), written in place where a new
// file could not take its place whole, its links taken by the game
// folder's rule (fileio/link_rule); path must still lead to file, the
// file read at start-up, which becomes the file saved. Throws FileError
// naming the file; the old file stays whole on failure.
void SaveWeaponDb(const WeaponDb& db, int folder, const std::string& path, FileIdentity& file);

}  // namespace koredit
