// What the program says about its files as it ends, once the terminal is
// given back: after a normal end one line on standard output of what the
// run's saves wrote; after a failed save that the user leaves by, why a
// file was not saved; after any other end, that a game file the run created
// stays empty.
#pragma once

#include <span>
#include <string>

#include "fileio/file_error.h"
#include "game/game_folder.h"

namespace koredit {

// The line of a normal end, from the reports of the run's saves in order
// (image and database: the files' names as found): "kor.exe: 3 slots
// written (backup: kor.exe.orig); WEAP.DB saved (backup: WEAP.DB.orig)",
// "kor.exe left as it was; WEAP.DB saved (no backup)", "kor.exe: 1 slot
// written (no backup: kor.exe.orig is not a backup: it is a symbolic
// link); WEAP.DB left as it was", "kor.exe: no slot changed, the file
// lengthened from 0 to 237,813 bytes (no backup); WEAP.DB saved" (an empty
// game file saved as it read), "kor.exe was not there; koredit created it
// empty and it stays empty; WEAP.DB left as it was" (imageCreated: the run's
// open made the game file, and no save wrote into it). A slot is counted
// once however many saves wrote it; the backups are those the last save
// that wrote each file reported.
std::string EndLine(const std::string& image, const std::string& database, std::span<const SaveReport> saves,
                    bool imageCreated);

// "kor.exe was not there; koredit created it empty and it stays empty" when
// the run's open made the game file (imageCreated) and no save wrote into
// it; else empty.
std::string CreatedEmptyLine(const std::string& image, std::span<const SaveReport> saves, bool imageCreated);

// What the end line adds for the files of kept edits a save removed, their
// edits all on disk: "kor.exe.unsaved.txt removed (its edits are saved)";
// empty for none.
std::string KeptEditsRemovedWords(std::span<const std::string> removed);

// "WEAP.DB was not saved: Permission denied": the file named once; a failure
// of another file on the way (the backup) named as the failure names it.
std::string NotSavedReason(const std::string& file, const FileError& error);

}  // namespace koredit
