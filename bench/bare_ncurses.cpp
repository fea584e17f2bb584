// The yardstick for koredit's start-up time and memory: about the least a
// curses program does to show one screen. It fills the 80 x 25 cells with
// coloured text, shows them and waits for a key.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_CYAN, COLOR_BLUE);
  init_pair(3, COLOR_BLUE, COLOR_WHITE);
  for (int row = 0; row < 25; ++row) {
    attrset(COLOR_PAIR(1 + row % 3));
    for (int col = 0; col < 80; ++col) {
      // The last cell cannot move the cursor on; curses keeps it all the same.
      mvaddch(row, col, static_cast<chtype>('A' + (row + col) % 26));
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
