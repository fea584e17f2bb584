// The yardstick for koredit.exe's start-up: a console program built with the
// same compiler, flags and static link that prints one line and ends.
#include <cstdio>

int main() {
  std::printf("bare 1.0.0\n");
  return 0;
}
