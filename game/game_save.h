// Saving the slots into the game file as Q S and a loadout import do it:
// nothing at all when the forty records already stand on disk as they are
// in memory; otherwise, before the first save in a folder, a copy of the
// whole game file as koredit first found it (the original, kept beside it
// as kor.exe.orig and never replaced), then the forty records.
#pragma once

#include <string>

#include "game/game_image.h"
#include "loadout/slots.h"

namespace koredit {

enum class KeepOriginal { kYes, kNo };

enum class SaveOutcome {
  kUnchanged,  // the records on disk were the table already: nothing written
  kWritten,    // written; no backup made by this save
  kWrittenKeptOriginal,  // written, after keeping the original as BackupName
};

// The backup's name: the game file's, as found, with ".orig" added.
std::string BackupName(const GameImage& image);

// True when the file holds the whole slot area and its forty records are
// slots'. Throws FileError.
bool SlotRecordsOnDisk(const GameImage& image, const SlotTable& slots);

// Keeps the original when there is none yet (any entry of its name, even
// one that is no file, counts as there and is left alone; an empty game file
// has nothing to keep): a new file beside the game file with its whole
// content and mode, flushed, put in place and read back. Throws FileError
// naming the backup; on failure no backup and no temporary file is left.
// True when it made the backup.
bool KeepOriginalGameImage(const GameImage& image);

// The save: throws FileError (the game file's name leads to another file
// than the one opened, the backup, the writes), leaving the loadout old or
// new, whole.
SaveOutcome SaveGameImage(const GameImage& image, const SlotTable& slots, KeepOriginal keep);

}  // namespace koredit
