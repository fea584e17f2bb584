// The keys each supported terminal type announces in this machine's
// terminfo decode to the program's key codes, both through the table built
// from terminfo and through the built-in sequences alone (for a machine
// whose entry is missing or names another terminal).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "terminal/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace koredit {
namespace {

const char* StringOf(const char* cap) {
  const char* s = tigetstr(cap);
  return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

KeyCode DecodeOne(KeyDecoder& d, const std::string& bytes, int& events) {
  FeedBytes(d, bytes);
  ExpireTimeout(d);
  InputEvent e;
  KeyCode key = -1;
  events = 0;
  while (TakeEvent(d, e)) {
    ++events;
    if (e.kind == InputKind::Key) key = e.key;
  }
  return key;
}

class TerminfoKeys : public testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EveryAnnouncedKeyDecodesToItsKeyCode) {
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  int error = 0;
  if (setupterm(GetParam(), fd, &error) != OK) {
    ::close(fd);
    GTEST_SKIP() << "no terminfo entry for " << GetParam() << " on this machine";
  }
  KeyDecoder fromTerminfo = MakeKeyDecoder(KeyTableFromTerminfo(StringOf), true);
  KeyDecoder builtIn = MakeKeyDecoder({}, true);
  int announced = 0;
  for (const TerminfoKeyName& name : TerminfoKeyNames()) {
    const char* s = StringOf(name.capability);
    if (s == nullptr || s[0] == 0) continue;
    ++announced;
    for (KeyDecoder* d : {&fromTerminfo, &builtIn}) {
      int events = 0;
      EXPECT_EQ(DecodeOne(*d, s, events), name.key)
          << GetParam() << " " << name.capability << " " << testing::PrintToString(std::string(s))
          << (d == &builtIn ? " (built-in)" : " (terminfo)");
      EXPECT_EQ(events, 1) << GetParam() << " " << name.capability;
    }
  }
  // The cursor keys, Home/End, the page keys and F1 to F12 at least.
  EXPECT_GE(announced, 20);
  del_curterm(cur_term);
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(SupportedTerminals, TerminfoKeys,
                         testing::Values("xterm", "xterm-256color", "screen", "tmux-256color", "rxvt-unicode", "linux"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace koredit
