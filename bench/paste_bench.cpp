// Pasted text in the real program: koredit in an 80 x 25 pseudo-terminal
// (TERM=xterm-256color) on a fresh copy of the demo folder, with text pasted
// into the README viewer and into the weapon list's rename field, in the
// bracketed form a terminal sends once asked for it, and as bare keys, as a
// terminal without bracketed paste sends it. For each paste it reports the
// program's processor time and the wall time from the first byte sent to
// the answer to the key after the paste, both per 100 KB, and the program's
// peak memory. The target: well under a second of work per 100 KB, the
// same per 100 KB for a large paste as for a small one.
//
// Usage: paste_bench KOREDIT DEMO_FOLDER
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pty_child.h"

namespace fs = std::filesystem;

namespace {

using koredit_bench::Child;
using koredit_bench::NowMs;
using koredit_bench::StartInPty;

constexpr int kQuietMs = 300;
// Longer than any paste here takes: a wait that ends here fails the run.
constexpr int kPatienceMs = 120000;
constexpr double kTargetMsPer100KB = 1000;
constexpr std::size_t k100KB = 100 * 1024;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "paste_bench: %s\n", what.c_str());
  std::exit(1);
}

Child Launch(const std::string& koredit, const fs::path& folder) {
  Child c = StartInPty("paste_bench", {koredit, folder.string()},
                       {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"});
  ::fcntl(c.master, F_SETFL, ::fcntl(c.master, F_GETFL) | O_NONBLOCK);
  return c;
}

// Writes all the bytes while reading what the program writes meanwhile
// (its tones), then reads until the output has paused for quietMs after the
// first byte that follows the last one sent. Returns when the last byte came.
double SendAndSettle(const Child& c, const std::string& bytes, int quietMs) {
  std::size_t done = 0;
  double lastByteMs = NowMs();
  int timeout = kPatienceMs;
  char buffer[65536];
  for (;;) {
    pollfd p{c.master, static_cast<short>(POLLIN | (done < bytes.size() ? POLLOUT : 0)), 0};
    const int n = ::poll(&p, 1, done < bytes.size() ? kPatienceMs : timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if ((p.revents & POLLIN) != 0) {
      const ssize_t got = ::read(c.master, buffer, sizeof buffer);
      if (got <= 0) break;
      lastByteMs = NowMs();
      if (done >= bytes.size()) timeout = quietMs;
    }
    if ((p.revents & POLLOUT) != 0 && done < bytes.size()) {
      const ssize_t put = ::write(c.master, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
      if (put > 0) done += static_cast<std::size_t>(put);
    }
    if ((p.revents & (POLLERR | POLLHUP)) != 0 && (p.revents & POLLIN) == 0) break;
  }
  if (done < bytes.size()) Fail("the program stopped taking input");
  return lastByteMs;
}

double CpuMs(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) Fail("the program's processor time");
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The program's peak memory since it started (not counting what the
// benchmark held when it forked it).
long PeakRssKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  Fail("the program's peak memory");
}

// The program's exit status, once it has ended.
int Finish(const Child& c) {
  int status = -1;
  const double deadline = NowMs() + 5000;
  char buffer[4096];
  for (;;) {
    while (::read(c.master, buffer, sizeof buffer) > 0) {
    }
    if (::waitpid(c.pid, &status, WNOHANG) == c.pid) break;
    if (NowMs() > deadline) {
      ::kill(c.pid, SIGKILL);
      ::waitpid(c.pid, &status, 0);
      break;
    }
    ::usleep(1000);
  }
  ::close(c.master);
  return status;
}

enum class Into { Viewer, RenameField };

// The keys to the screen, the key whose answer shows the paste was all
// taken, and the keys from there to a quit without writing kor.exe.
struct Route {
  std::vector<std::string> there;
  std::string after;
  std::vector<std::string> out;
};

Route RouteOf(Into into) {
  if (into == Into::Viewer) return {{"?"}, "\x1bOF", {"\x1b", "\x1b", "Q"}};
  return {{"\r", "\r", "\n"}, "\r", {"\x1b", "\x1b", "\x1b", "Q"}};
}

struct Run {
  double cpuMs = 0;
  double wallMs = 0;
  long maxRssKiB = 0;
  bool endedWell = false;
};

Run PasteOnce(const std::string& koredit, const fs::path& folder, Into into, const std::string& text, bool bracketed) {
  const Route route = RouteOf(into);
  Child c = Launch(koredit, folder);
  SendAndSettle(c, "", 150);
  for (const std::string& k : route.there) SendAndSettle(c, k, 150);
  const std::string bytes = (bracketed ? "\x1b[200~" + text + "\x1b[201~" : text) + route.after;
  const double cpuBefore = CpuMs(c.pid);
  const double start = NowMs();
  const double lastByte = SendAndSettle(c, bytes, kQuietMs);
  Run r;
  r.cpuMs = CpuMs(c.pid) - cpuBefore;
  r.wallMs = lastByte - start;
  r.maxRssKiB = PeakRssKiB(c.pid);
  for (const std::string& k : route.out) SendAndSettle(c, k, 150);
  const int status = Finish(c);
  r.endedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// Text as it is pasted: printable lines, each ended by the carriage return
// a terminal sends for a line end (none for the one-line rename field).
std::string PasteText(const std::string& readme, std::size_t size, bool lineEnds) {
  std::string line;
  std::string text;
  for (const char ch : readme) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\n') {
      text += line + (lineEnds ? "\r" : " ");
      line.clear();
    } else if (b >= 32 && b < 127) {
      line.push_back(ch);
    }
  }
  std::string out;
  while (out.size() < size) out += text;
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: paste_bench KOREDIT DEMO_FOLDER\n");
    return 2;
  }
  const std::string koredit = fs::absolute(argv[1]).string();
  const fs::path demo = fs::absolute(argv[2]);
  if (!fs::is_regular_file(demo / "README.DOC")) Fail("no demo folder at " + demo.string());
  std::ifstream in(demo / "README.DOC", std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string rootTemplate = (fs::temp_directory_path() / "koredit-paste-XXXXXX").string();
  if (::mkdtemp(rootTemplate.data()) == nullptr) Fail(std::string("mkdtemp: ") + std::strerror(errno));
  const fs::path root = rootTemplate;
  int folders = 0;
  auto freshFolder = [&] {
    const fs::path p = root / std::to_string(++folders);
    fs::create_directories(p);
    for (const char* name : {"kor.exe", "WEAP.DB", "README.DOC"}) fs::copy_file(demo / name, p / name);
    return p;
  };

  std::printf("pasted text in koredit, an 80 x 25 pseudo-terminal, TERM=xterm-256color\n\n");
  std::printf("%-14s %-10s %7s %12s %12s %9s  %s\n", "into", "form", "size", "cpu/100 KB", "wall/100 KB", "peak RSS",
              "result");
  bool allWell = true;
  for (const Into into : {Into::Viewer, Into::RenameField}) {
    for (const bool bracketed : {true, false}) {
      for (const std::size_t size : {k100KB, 10 * k100KB}) {
        const std::string text = PasteText(readme, size, into == Into::Viewer);
        const Run r = PasteOnce(koredit, freshFolder(), into, text, bracketed);
        const double per = static_cast<double>(k100KB) / static_cast<double>(size);
        const double cpu = r.cpuMs * per;
        char missBy[32];
        std::snprintf(missBy, sizeof missBy, "%.0f ms", cpu - kTargetMsPer100KB);
        std::printf("%-14s %-10s %4zu KB %9.1f ms %9.1f ms %5ld KiB  %s\n",
                    into == Into::Viewer ? "README viewer" : "rename field", bracketed ? "bracketed" : "as keys",
                    size / 1024, cpu, r.wallMs * per, r.maxRssKiB,
                    cpu < kTargetMsPer100KB ? "PASS" : ("MISS by " + std::string(missBy)).c_str());
        allWell = allWell && r.endedWell;
      }
    }
  }
  // A paste far larger than any field: what it costs in memory.
  const Run huge = PasteOnce(koredit, freshFolder(), Into::Viewer, PasteText(readme, 200 * k100KB, true), true);
  std::printf("%-14s %-10s %4d MB %9.1f ms %9.1f ms %5ld KiB\n", "README viewer", "bracketed", 20,
              huge.cpuMs / 200, huge.wallMs / 200, huge.maxRssKiB);
  allWell = allWell && huge.endedWell;
  std::printf("(target: under %.0f ms of processor time per 100 KB)\n", kTargetMsPer100KB);
  if (!allWell) std::printf("note: a run did not end normally\n");
  fs::remove_all(root);
  return 0;
}
