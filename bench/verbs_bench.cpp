// The command-line verbs timed as whole processes: --export of the demo
// folder's loadout, --import of a whole loadout file (alternating between
// two, so that every import writes) and --set of one slot (alternating too),
// each against koredit --version run the same number of times in the same
// run. The work is tiny, so the target is
// that a verb costs little beyond starting the process: each within 2 times
// --version.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultRuns = 30;
constexpr double kTarget = 2.0;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "verbs_bench: %s\n", why.c_str());
  std::exit(1);
}

// Runs argv with no terminal (input /dev/null, output discarded); returns
// the wall time in milliseconds. A run that does not end with status 0 fails
// the benchmark.
double TimeRun(const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) Fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("'" + argv[1] + "' did not end with status 0");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Timing {
  double median = 0;
  double low = 0;
  double high = 0;
};

Timing Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const std::size_t n = ms.size();
  return Timing{n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.front(), ms.back()};
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Print(const char* what, const Timing& t) {
  std::printf("  %-28s %6.2f ms  (%.2f - %.2f)\n", what, t.median, t.low, t.high);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: verbs_bench KOREDIT DEMO_FOLDER [RUNS]\n");
    return 2;
  }
  const std::string koredit = fs::absolute(argv[1]).string();
  const fs::path demo = fs::absolute(argv[2]);
  const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : kDefaultRuns;
  std::string rootTemplate = (fs::temp_directory_path() / "koredit-verbs-XXXXXX").string();
  if (::mkdtemp(rootTemplate.data()) == nullptr) Fail(std::string("mkdtemp: ") + std::strerror(errno));
  const fs::path root = rootTemplate;
  const fs::path game = root / "game";
  fs::create_directory(game);
  for (const char* name : {"kor.exe", "WEAP.DB", "README.DOC"}) fs::copy_file(demo / name, game / name);

  // Two whole loadouts that differ in every filled slot's rounds.
  const std::string a = (root / "a.txt").string();
  const std::string b = (root / "b.txt").string();
  TimeRun({koredit, "--export", a, game.string()});
  std::string other = ReadAll(a);
  for (std::size_t at = other.find("rounds "); at != std::string::npos; at = other.find("rounds ", at + 1))
    other[at + 7] = other[at + 7] == '1' ? '2' : '1';
  std::ofstream(b, std::ios::binary) << other;
  TimeRun({koredit, "--import", b, game.string()});  // the backup is made here, once

  std::vector<double> version;
  std::vector<double> exports;
  std::vector<double> imports;
  std::vector<double> sets;
  for (int i = 0; i < runs; ++i) {
    version.push_back(TimeRun({koredit, "--version"}));
    exports.push_back(TimeRun({koredit, "--export", (root / "out.txt").string(), game.string()}));
    imports.push_back(TimeRun({koredit, "--import", i % 2 == 0 ? a : b, game.string()}));
    sets.push_back(TimeRun({koredit, "--set", i % 2 == 0 ? "Apache 3 rounds 111" : "Apache 3 rounds 222", game.string()}));
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);

  const Timing v = Summarise(version);
  const Timing e = Summarise(exports);
  const Timing im = Summarise(imports);
  const Timing st = Summarise(sets);
  std::printf("the verbs as whole processes, median of %d runs (min - max), on %s\n", runs, fs::temp_directory_path().c_str());
  Print("koredit --version", v);
  Print("koredit --export FILE DIR", e);
  Print("koredit --import FILE DIR", im);
  Print("koredit --set SLOT-LINE DIR", st);
  bool pass = true;
  for (const auto& [name, t] : {std::pair{"export", e}, std::pair{"import", im}, std::pair{"set", st}}) {
    const double ratio = t.median / v.median;
    pass = pass && ratio <= kTarget;
    std::printf("  %-28s %6.2f     target <= %.1f  %s\n", (std::string(name) + " / version").c_str(), ratio, kTarget,
                ratio <= kTarget ? "PASS" : "MISS");
  }
  return pass ? 0 : 1;
}
