// An open file as a value: closed once, by whichever value holds it last;
// a moved-from value closes nothing; a close that fails is said by Close()
// and never thrown from the destructor.
#include "fileio/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>

#include "fileio/native_calls.h"
#include "fileio/system_calls.h"
#include "tests/failure_of.h"
#include "tests/temporary_folder.h"

namespace koredit {
namespace {

// Counts the closes of each descriptor, and fails them with failWith.
struct CloseCounter {
  std::map<int, int> closes;
  int failWith = 0;
  // The count goes up before the fault is returned, so a close made to fail is counted too. With
  // failWith at 0 the close goes through as usual.
  FileCallHook hook{[this](const FileCall& c) {
                      if (c.kind != FileCallKind::kClose) return FileCallFault{};
                      ++closes[c.fd];
                      return FileCallFault{failWith};
                    },
                    {}};
  // Declared after hook, so the hook is complete before its address is registered. Tests create
  // the counter before their files: locals die in reverse order, and the closes made by file
  // destructors then still reach it.
  FileCallHook* previous = SetFileCallHook(&hook);
  ~CloseCounter() { SetFileCallHook(previous); }
  CloseCounter() = default;
  // The hook captures this and its address is registered, so a copy would count into the wrong
  // object.
  CloseCounter(const CloseCounter&) = delete;
  CloseCounter& operator=(const CloseCounter&) = delete;
};

// Asking for the flags changes nothing and fails on a closed descriptor. A later open may reuse
// the number, so ask before opening another file.
bool IsOpenDescriptor(int fd) { return native::Fcntl(fd, F_GETFL, 0) >= 0; }

class Files : public ::testing::Test {
 protected:
  Files() {
    WriteFileBytes("a.txt", "a");
    WriteFileBytes("b.txt", "b");
  }
  static File Open(const std::string& name) { return OpenFile(AT_FDCWD, name, O_RDONLY, name); }

  // Members are built before the constructor's body runs, so the folder is already entered when
  // a.txt and b.txt are written.
  TemporaryFolder folder_{TemporaryFolder::Enter::kYes};
};

TEST_F(Files, AFileIsClosedOnceByTheLastValueThatHoldsIt) {
  CloseCounter counter;
  int fd = -1;
  {
    File first = Open("a.txt");
    fd = first.fd();
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(first.name(), "a.txt");
    File second(std::move(first));
    EXPECT_FALSE(first.IsOpen());  // moved from, it holds nothing
    File third;
    third = std::move(second);
    EXPECT_EQ(third.fd(), fd);
    EXPECT_EQ(third.name(), "a.txt");
    // Indexing the map adds a zero entry for fd, the same key the real close uses, so the size
    // check below still expects 1.
    EXPECT_EQ(counter.closes[fd], 0) << "closed while still held";
    EXPECT_TRUE(IsOpenDescriptor(fd));
  }
  EXPECT_EQ(counter.closes[fd], 1);
  EXPECT_EQ(counter.closes.size(), 1u) << "a value moved from closed something";
  EXPECT_FALSE(IsOpenDescriptor(fd));
}

TEST_F(Files, AFileGivenAnotherClosesTheOneItHeld) {
  CloseCounter counter;
  File held = Open("a.txt");
  const int a = held.fd();
  File other = Open("b.txt");
  const int b = other.fd();
  held = std::move(other);
  EXPECT_EQ(counter.closes[a], 1);
  EXPECT_FALSE(IsOpenDescriptor(a));
  EXPECT_EQ(held.fd(), b);
  EXPECT_EQ(held.name(), "b.txt");
  held = File{};
  EXPECT_EQ(counter.closes[b], 1);
  EXPECT_FALSE(held.IsOpen());
  EXPECT_EQ(counter.closes.size(), 2u);
}

TEST_F(Files, AFailedCloseIsSaidByCloseAndNeverThrownByTheDestructor) {
  CloseCounter counter;
  counter.failWith = EIO;
  File file = Open("a.txt");
  const int fd = file.fd();
  EXPECT_EQ(FailureOf([&] { file.Close(); }), "Input/output error: a.txt");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(FailureOf([&] { file.Close(); }), "no failure") << "a closed file closed again";
  EXPECT_EQ(counter.closes[fd], 1);

  counter.closes.clear();  // the system gives the number out again
  int dropped = -1;
  EXPECT_NO_THROW({
    const File unsaid = Open("b.txt");
    dropped = unsaid.fd();
  });
  EXPECT_EQ(counter.closes[dropped], 1);
  // Even a close reported as failed must have released the descriptor.
  EXPECT_FALSE(IsOpenDescriptor(dropped));

  // An interrupted close has released the descriptor all the same.
  counter.failWith = EINTR;
  File interrupted = Open("a.txt");
  EXPECT_EQ(FailureOf([&] { interrupted.Close(); }), "no failure");
}

TEST_F(Files, AnOpenThatFailsGivesNoFileAndItsError) {
  CloseCounter counter;
  const File none = Open("none.txt");
  // Read errno right after the open, before another call can change it.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(FailureOf([&] { StatusOf(Open("a.txt")); }), "no failure");
  // The temporary File dies at the end of its full expression, giving the single close. Its number
  // is unknown here, so the first entry is read, after the size check has ruled out an empty map.
  EXPECT_TRUE(counter.closes.size() == 1u && counter.closes.begin()->second == 1) << "the status's file not closed";
}

}  // namespace
}  // namespace koredit
