/*
 * Checks the reading and saving of loadout slots in kor.exe, mostly against real files in a
 * temporary folder. A typical test writes a file of known bytes, opens it as a GameImage, fills a
 * SlotTable and saves it with WriteSlotTable, which also takes the slot area as it stood on disk.
 * The outcome is judged from the file's raw bytes, the image's flags or the text of the FileError.
 * Tests that count, spoil or refuse system calls install a FileCallHook and put the previous one
 * back while theirs is still alive. Permission tests go through AsOrdinaryUser.
 */
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/failure_text.h"
#include "fileio/file_owner.h"
#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "game/game_image.h"
#include "loadout/defaults.h"
#include "tests/failure_of.h"
#include "tests/posix_only.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

namespace fs = std::filesystem;

TEST(GameImage, SlotPlacementLeavesOneByteBetweenHelicopters) {
  // Records are 5 bytes, and the pairs straddle the group borders. Slot 9 starts at 237610 + 8 * 5
  // = 237650 and ends at 237654; byte 237655 is unused, so slot 10 starts at 237656. The same step
  // of 6 comes between 22 and 23 and between 31 and 32.
  const std::pair<int, std::int64_t> cases[] = {{1, 237610}, {9, 237650}, {10, 237656}, {22, 237716},
                                                {23, 237722}, {31, 237762}, {32, 237768}, {40, 237808}};
  for (const auto& [slot, offset] : cases) EXPECT_EQ(SlotPosition(slot), offset) << slot;
}

TEST(GameImage, SlotRecordIsLittleEndian) {
  unsigned char bytes[5];
  // 4972 is 0x136C and 1200 is 0x04B0, so the low bytes 6C and B0 come first; the shots take the
  // single last byte.
  EncodeSlot(LoadoutSlot{4972, 1200, 10}, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "\x6C\x13\xB0\x04\x0A");
  EncodeSlot(LoadoutSlot{-1, -1, 255}, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "\xFF\xFF\xFF\xFF\xFF");
  EXPECT_EQ(DecodeSlot(bytes), (LoadoutSlot{-1, -1, 255}));
}

// A temporary game folder, entered for the test and left afterwards.
class GameFileOnDisk : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, and also in tests that never open image_ or have closed it
  // themselves, so CloseGameImage has to accept both states.
  void TearDown() override { CloseGameImage(image_); }
  static std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    // Bytes run from 0x41 to 0x57 and repeat every 23. None is zero, so a zero read past the end
    // of a file can't be mistaken for file content, and neighbouring bytes differ, so a record
    // read one byte off shows up.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(0x41 + i % 23);
    return data;
  }
  static void Write(const std::string& name, const std::string& data) { WriteFileBytes(name, data); }
  static std::string Read(const std::string& name) { return ReadFileBytes(name); }
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
  GameImage image_;
};

TEST_F(GameFileOnDisk, SaveWritesOnlyTheSlotRecordsAndReadsBack) {
  const std::string original = Pattern(237813);
  Write("kor.exe", original);
  OpenGameImage(image_, GameFileAccess::kReadWriteLocked);
  SlotTable slots{};
  ReadSlotTable(image_, slots);
  slots[1] = LoadoutSlot{4972, 1200, 10};
  slots[22] = LoadoutSlot{-5, -1, 255};
  slots[40] = LoadoutSlot{8932, 32767, 0};
  // ReadSlotArea is an argument, so the old area is read before any of the save's writing starts.
  WriteSlotTable(image_, slots, ReadSlotArea(image_));
  const std::string saved = Read("kor.exe");
  ASSERT_EQ(saved.size(), original.size());
  int changedOutside = 0;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    bool inRecord = false;
    for (int s = 1; s <= 40; ++s) {
      const auto p = static_cast<std::size_t>(SlotPosition(s));
      // Only the 5 bytes of a record may change. The unused bytes 237655, 237721 and 237767
      // between the groups count as outside and must keep their old values.
      if (i >= p && i < p + 5) inRecord = true;
    }
    if (!inRecord && saved[i] != original[i]) ++changedOutside;
  }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_EQ(saved.substr(237610, 5), "\x6C\x13\xB0\x04\x0A");

  SlotTable again{};
  ReadSlotTable(image_, again);
  EXPECT_EQ(again, slots);
}

// The slot area goes out in one write and comes back in one read, so that a
// kill or a power cut leaves the old loadout or the new one.
TEST_F(GameFileOnDisk, TheSlotAreaIsWrittenInOneCallAndReadBackInOne) {
  Write("kor.exe", Pattern(237813));
  OpenGameImage(image_, GameFileAccess::kReadWriteLocked);
  SlotTable slots{};
  ReadSlotTable(image_, slots);
  for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = LoadoutSlot{static_cast<std::int16_t>(i), 1, 2};
  std::vector<std::string> transfers;
  // The first function of a hook sees a call before it is made and can make it fail; an empty
  // FileCallFault lets it through. The second, left empty here, runs after the call.
  FileCallHook hook{[&](const FileCall& c) {
                      if (c.kind == FileCallKind::kPwrite || c.kind == FileCallKind::kPread)
                        transfers.push_back(std::string(FileCallName(c.kind)) + " " + std::to_string(c.size));
                      return FileCallFault{};
                    },
                    {}};
  // The hook is passed by address, so it must stay alive until the previous one is put back.
  FileCallHook* previous = SetFileCallHook(&hook);
  WriteSlotTable(image_, slots, ReadSlotArea(image_));
  SetFileCallHook(previous);
  // The first pread is the ReadSlotArea argument, the pwrite is the save and the last pread is its
  // check. The size is 40 records of 5 bytes plus 3 unused bytes, 203 in all.
  EXPECT_EQ(transfers, (std::vector<std::string>{"pread 203", "pwrite 203", "pread 203"}));
}

// A device that does not store what it was given: the read-back must see it,
// fail the save and put the old area back.
TEST_F(GameFileOnDisk, ASaveWhoseBytesDoNotReadBackAsWrittenFails) {
  struct Case {
    const char* what;
    void (*spoil)(int fd);  // after the slot area was written
  };
  // 0x5A lies outside the pattern's range, so writing it over a pattern byte always makes a
  // difference. The first case hits 237632, the low byte of slot 5's rounds, which the save has
  // just set to 0xB0; the last cuts the file at 237808, losing the whole record of slot 40.
  const Case cases[] = {
      {"a byte of a record turned", [](int fd) { ASSERT_EQ(native::Pwrite(fd, "\x5A", 1, SlotPosition(5) + 2), 1); }},
      {"an unused byte turned", [](int fd) { ASSERT_EQ(native::Pwrite(fd, "\x5A", 1, SlotPosition(10) - 1), 1); }},
      {"the file cut inside the area", [](int fd) { ASSERT_EQ(native::Ftruncate(fd, SlotPosition(40)), 0); }},
  };
  const std::string original = Pattern(237813);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("kor.exe", original);
    GameImage image;
    OpenGameImage(image, GameFileAccess::kReadWriteLocked);
    SlotTable slots{};
    ReadSlotTable(image, slots);
    slots[5] = LoadoutSlot{4972, 1200, 10};
    bool spoilt = false;
    FileCallHook hook{{}, [&](const FileCall& call) {
                        // Only the first pwrite is spoilt. The flag is set before the damage is
                        // done, and later writes are left alone so that the old area can be
                        // restored.
                        if (call.kind != FileCallKind::kPwrite || spoilt) return;
                        spoilt = true;
                        const int fd = native::Open("kor.exe", O_RDWR, 0);
                        c.spoil(fd);
                        native::Close(fd);
                      }};
    FileCallHook* previous = SetFileCallHook(&hook);
    EXPECT_EQ(FailureOf([&] { WriteSlotTable(image, slots, ReadSlotArea(image)); }), "Device I/O error: the saved bytes did not read back: kor.exe");
    SetFileCallHook(previous);
    CloseGameImage(image);
    EXPECT_TRUE(spoilt);
    EXPECT_EQ(Read("kor.exe"), original) << "the old area was not put back";
  }
}

TEST_F(GameFileOnDisk, ShortFilesReadZerosPastTheirEnd) {
  const std::string full = Pattern(237813);
  // Slot 40 begins at 237808, where the pattern holds 4C 4D 4E 4F 50. That makes the code 0x4D4C
  // (19788), the rounds 0x4F4E (20302) and the shots 0x50 (80).
  const auto* b = reinterpret_cast<const unsigned char*>(full.data()) + SlotPosition(40);
  const auto code = static_cast<std::int16_t>(b[0] | (b[1] << 8));
  const auto rounds = static_cast<std::int16_t>(b[2] | (b[3] << 8));
  const struct {
    std::size_t size;
    LoadoutSlot slot40;
  } cases[] = {
      {237813, {code, rounds, b[4]}},
      {237812, {code, rounds, 0}},  // shots lie past the end
      {237810, {code, 0, 0}},       // only the code is in the file
      {3, {}},
  };
  for (const auto& c : cases) {
    Write("kor.exe", full.substr(0, c.size));
    GameImage image;
    OpenGameImage(image, GameFileAccess::kReadWriteLocked);
    SlotTable slots{};
    ReadSlotTable(image, slots);
    CloseGameImage(image);
    EXPECT_EQ(slots[40], c.slot40) << c.size;
    // Reading must not lengthen a short file, even when it was opened for writing.
    EXPECT_EQ(fs::file_size("kor.exe"), c.size);
  }
}

TEST_F(GameFileOnDisk, MissingFileIsCreatedEmptyAndAShortOneIsLengthenedBySave) {
  OpenGameImage(image_, GameFileAccess::kReadWriteLocked);
  EXPECT_TRUE(fs::exists("kor.exe"));
  EXPECT_EQ(fs::file_size("kor.exe"), 0u);
  SlotTable slots{};
  ReadSlotTable(image_, slots);
  EXPECT_EQ(slots[17], LoadoutSlot{});
  slots[40] = LoadoutSlot{4576, 1, 2};
  WriteSlotTable(image_, slots, ReadSlotArea(image_));
  // The last record starts at 237808 and takes 5 bytes, so saving to the empty file brings it to
  // 237813.
  EXPECT_EQ(fs::file_size("kor.exe"), 237813u);
}

// Runs check as an unprivileged user when the tests run as root, who could
// write a read-only file; returns whether it held.
bool AsOrdinaryUser(bool (*check)()) {
  if (!FileOwner::OfProcess().IsSuperuser()) return check();
#ifdef _WIN32
  return false;
#else
  const pid_t child = fork();
  if (child == 0) {
    // The group has to go first: once the user id is dropped, the process no longer has the right
    // to change its group. Exit code 2 reaches the caller as false, like a failed check.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and counts as a failed check.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

TEST_F(GameFileOnDisk, ReadOnlyFileOpensForReadingAndRefusesTheSave) {
  Write("kor.exe", Pattern(237813));
  // Under root the check runs as user 65534, who is neither the folder's owner nor in its group,
  // so the folder and the file must grant their rights to others as well.
  fs::permissions(folder_.path(), fs::perms::all);
  fs::permissions("kor.exe", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(AsOrdinaryUser([] {
    GameImage image;
    OpenGameImage(image, GameFileAccess::kReadWriteLocked);
    bool held = image.canRead && !image.canWrite;
    SlotTable slots{};
    ReadSlotTable(image, slots);
    held = held && slots[1] == DecodeSlot(reinterpret_cast<const unsigned char*>(Pattern(237813).data()) + 237610);
    try {
      WriteSlotTable(image, slots, ReadSlotArea(image));
      // Reached only if the save did not throw, which is itself a failure.
      held = false;
    } catch (const FileError& e) {
      held = held && FailureMessage(e) == "Path/File access error: kor.exe (Permission denied)";
    }
    CloseGameImage(image);
    return held;
  }));
  EXPECT_EQ(Read("kor.exe"), Pattern(237813));
}

// The save names the error the system gave when the file could not be
// opened to write (a read-only file system, a program running from it).
TEST_F(GameFileOnDisk, TheRefusedSaveNamesTheSystemsOwnError) {
  const std::pair<int, const char*> cases[] = {
      {EROFS, "Path/File access error: kor.exe (Read-only file system)"},
      {ETXTBSY, "Permission denied: kor.exe (Text file busy)"},
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    Write("kor.exe", Pattern(237813));
    // Before C++20 a lambda cannot capture a structured binding, so the error is copied into an
    // ordinary variable.
    const int refused = error;
    FileCallHook hook{[refused](const FileCall& c) {
                        // For an open call, offset carries the open flags. Masking them with
                        // O_ACCMODE picks out the opens that ask to write, so those fail while a
                        // read-only open still succeeds.
                        const bool writes = (c.offset & O_ACCMODE) != O_RDONLY;
                        return c.kind == FileCallKind::kOpen && c.file == "kor.exe" && writes ? FileCallFault{refused}
                                                                                               : FileCallFault{};
                      },
                      {}};
    GameImage image;
    FileCallHook* previous = SetFileCallHook(&hook);
    OpenGameImage(image, GameFileAccess::kReadWriteLocked);
    // The hook is gone before the save, so the expected message can only come from the error met
    // while opening.
    SetFileCallHook(previous);
    EXPECT_TRUE(image.canRead);
    EXPECT_FALSE(image.canWrite);
    SlotTable slots{};
    EXPECT_EQ(FailureOf([&] { WriteSlotTable(image, slots, ReadSlotArea(image)); }), message);
    CloseGameImage(image);
    EXPECT_EQ(Read("kor.exe"), Pattern(237813));
  }
}

// Its unused bytes cannot be read, so they are not written either: each
// helicopter's records go out in a write of their own.
TEST_F(GameFileOnDisk, AFileThatCannotBeReadIsWrittenAHelicopterAtATime) {
  SKIP_ON_WINDOWS("a file cannot be made writable but not readable");
  Write("kor.exe", Pattern(237813));
  fs::permissions(folder_.path(), fs::perms::all);
  fs::permissions("kor.exe", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  EXPECT_TRUE(AsOrdinaryUser([] {
    GameImage image;
    OpenGameImage(image, GameFileAccess::kReadWriteLocked);
    bool held = !image.canRead && image.canWrite;
    SlotTable slots{};
    for (int i = 1; i <= kSlotCount; ++i) slots[static_cast<std::size_t>(i)] = LoadoutSlot{static_cast<std::int16_t>(i), 7, 9};
    std::vector<std::size_t> writes;
    FileCallHook hook{[&](const FileCall& c) {
                        if (StoresBytes(c.kind)) writes.push_back(c.size);
                        return FileCallFault{};
                      },
                      {}};
    FileCallHook* previous = SetFileCallHook(&hook);
    WriteSlotTable(image, slots, SlotAreaOnDisk{});  // nothing of it can be read
    SetFileCallHook(previous);
    CloseGameImage(image);
    // The groups hold 9, 13, 9 and 9 slots, which at 5 bytes each gives 45, 65, 45 and 45. The sum
    // is 200, not 203, as the three unused bytes are skipped.
    return held && writes == std::vector<std::size_t>{45, 65, 45, 45};
  }));
  std::string expected = Pattern(237813);
  for (int i = 1; i <= kSlotCount; ++i) {
    unsigned char record[kSlotRecordSize];
    EncodeSlot(LoadoutSlot{static_cast<std::int16_t>(i), 7, 9}, record);
    // Each replacement has the length of what it replaces, so the unused bytes between groups keep
    // their pattern values in the expected file.
    expected.replace(static_cast<std::size_t>(SlotPosition(i)), kSlotRecordSize, reinterpret_cast<char*>(record), kSlotRecordSize);
  }
  // The file was left write-only, so its owner needs the read right back before the bytes can be
  // compared.
  fs::permissions("kor.exe", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(Read("kor.exe"), expected);
}

TEST_F(GameFileOnDisk, SaveOnAReadOnlyDescriptorFailsWithoutWriting) {
  // The same path as a read-only file, reachable as root too.
  const std::string original = Pattern(237813);
  Write("kor.exe", original);
  // The image is put together by hand, without OpenGameImage, so that its flags can claim a right
  // to write that the descriptor doesn't have.
  image_.file = File(native::Open("kor.exe", O_RDONLY, 0), "kor.exe");
  image_.canRead = true;
  image_.canWrite = true;  // the write itself must be refused
  SlotTable slots{};
  slots[1].code = 1;
  EXPECT_THROW(WriteSlotTable(image_, slots, ReadSlotArea(image_)), FileError);
  EXPECT_EQ(Read("kor.exe"), original);
}

TEST_F(GameFileOnDisk, FilesThatAreNotPlainFilesAreRefused) {
  struct Case {
    const char* what;
    void (*make)();
    const char* message;
  };
  const Case cases[] = {
      {"folder", [] { fs::create_directory("kor.exe"); }, "Path/File access error: kor.exe (Is a directory)"},
#ifndef _WIN32  // no FIFOs on Windows
      {"fifo", [] { MakeFifo("kor.exe", 0644); }, "Path/File access error: kor.exe (not a regular file)"},
#endif
  };
  for (const Case& c : cases) {
    c.make();
    GameImage image;
    try {
      OpenGameImage(image, GameFileAccess::kReadWriteLocked);
      ADD_FAILURE() << c.what << " was opened";
    } catch (const FileError& e) {
      EXPECT_EQ(FailureMessage(e), c.message) << c.what;
    }
    // The image is closed even though opening it failed, and the name is freed so that the next
    // case can make its own object there.
    CloseGameImage(image);
    fs::remove("kor.exe");
  }
}

TEST_F(GameFileOnDisk, SymbolicLinkIsFollowedToItsTarget) {
  SKIP_ON_WINDOWS("symbolic links need a privilege");
  Write("real.exe", Pattern(237813));
  fs::create_symlink("real.exe", "kor.exe");
  OpenGameImage(image_, GameFileAccess::kReadWriteLocked);
  SlotTable slots{};
  slots[1] = LoadoutSlot{4972, 1200, 10};
  WriteSlotTable(image_, slots, ReadSlotArea(image_));
  // The save must write through the link; replacing kor.exe with a new file would leave real.exe
  // unchanged and destroy the link.
  EXPECT_TRUE(fs::is_symlink("kor.exe"));
  EXPECT_EQ(Read("real.exe").substr(237610, 5), "\x6C\x13\xB0\x04\x0A");
}

TEST_F(GameFileOnDisk, SecondEditorIsRefusedWhileTheLockIsHeld) {
  Write("kor.exe", Pattern(237813));
  OpenGameImage(image_, GameFileAccess::kReadWriteLocked);
  // Both images belong to one process, so the lock must conflict between two opens of the same
  // process. A POSIX record lock owned by the process would let the second open through.
  GameImage second;
  try {
    OpenGameImage(second, GameFileAccess::kReadWriteLocked);
    ADD_FAILURE() << "second open succeeded";
  } catch (const FileError& e) {
    EXPECT_EQ(FailureMessage(e), "kor.exe is locked by another program (another koredit on this folder, or any program holding a lock on it)");
  }
  CloseGameImage(second);
  CloseGameImage(image_);
  GameImage third;
  EXPECT_NO_THROW(OpenGameImage(third, GameFileAccess::kReadWriteLocked));  // the lock goes with the first editor
  CloseGameImage(third);
}

TEST_F(GameFileOnDisk, ReadingOnlyCreatesNothingAndTakesNoLock) {
  GameImage missing;
  EXPECT_EQ(FailureOf([&] { OpenGameImage(missing, GameFileAccess::kReadOnly); }), "File not found: kor.exe");
  EXPECT_FALSE(fs::exists("kor.exe"));

  const std::string original = Pattern(237813);
  Write("kor.exe", original);
  OpenGameImage(image_, GameFileAccess::kReadWriteLocked);  // an editor at work on the folder
  GameImage reader;
  // Opening succeeds while image_ holds the lock, which shows that a reader neither needs the lock
  // nor is stopped by it.
  OpenGameImage(reader, GameFileAccess::kReadOnly);
  SlotTable fromEditor{};
  SlotTable fromReader{};
  ReadSlotTable(image_, fromEditor);
  ReadSlotTable(reader, fromReader);
  EXPECT_EQ(fromReader, fromEditor);
  // The slot area can still be read through this image, but storing it must fail, and the final
  // comparison shows that no byte changed.
  EXPECT_THROW(WriteSlotTable(reader, fromReader, ReadSlotArea(reader)), FileError);
  CloseGameImage(reader);
  EXPECT_EQ(Read("kor.exe"), original);
}

}  // namespace
}  // namespace koredit
