// Running out of memory while viewing: every allocation of a viewing made
// to fail in turn. The global operator new of this test binary is replaced
// by one that can be told to fail the n-th allocation from now.
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "docview/readme_viewer.h"
#include "fileio/file_error.h"
#include "tests/scripted_terminal.h"
#include "tests/temporary_folder.h"
#include "tui/colours.h"

namespace {

long allocationsToFail = -1;  // counts down to the one that fails; -1: none

void* Allocate(std::size_t size) {
  if (allocationsToFail >= 0 && allocationsToFail-- == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace koredit {
namespace {

// The failed view gives back the cleared screen with the normal colours and
// throws ENOMEM naming the file; the tables work for the next viewing.
TEST(ReadmeViewerOutOfMemory, EveryAllocationFailingInTurnIsAFailedView) {
  TemporaryFolder folder;
  const std::string path = folder / "README.DOC";
  WriteFileBytes(path, "alpha\r\nbeta\tb\r\ngamma\r\n");
  ReadmeTables tables;
  CreateReadmeTables(tables);
  WkInit(tables.kit);

  int failedViews = 0;
  for (long n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    ASSERT_LT(n, 10000) << "the viewing never ran without a failed allocation";
    ScriptedTerminal terminal{key::kPgDn, key::kEnd, key::kEsc};
    Console console(terminal);
    colour::Use(console.screen, colour::kNormal);
    PutCell(console.screen, 5, 5, Cell{'Z', 0x4E});
    bool failed = false;
    allocationsToFail = n;
    try {
      ShowReadme(console, tables, path);
    } catch (const FileError& e) {
      allocationsToFail = -1;
      failed = true;
      EXPECT_EQ(e.error, ENOMEM);
      EXPECT_EQ(e.file, path);
    }
    const bool reached = allocationsToFail < 0;
    allocationsToFail = -1;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(ReadCell(console.screen, row, col), (Cell{' ', 31})) << row << "," << col;
    EXPECT_EQ(CurrentAttr(console.screen), 31);
    EXPECT_FALSE(tables.kit.windows[1].open);
    if (!reached) {
      EXPECT_FALSE(failed);
      break;
    }
    EXPECT_TRUE(failed) << "the failed allocation went unreported";
    ++failedViews;
  }
  EXPECT_GT(failedViews, 2);

  // The next viewing shows the file.
  ScriptedTerminal terminal{key::kEsc};
  Console console(terminal);
  ShowReadme(console, tables, path);
  EXPECT_EQ(RowText(terminal.lastShown, 3).substr(0, 14), "beta    b     ");
}

}  // namespace
}  // namespace koredit
