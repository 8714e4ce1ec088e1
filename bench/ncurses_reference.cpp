// The reference for the terminal's first screen: about the least a program can do to fill an
// 80 x 25 terminal in colour with ncurses. It starts curses, sets up a colour pair from the
// 256-colour terminal's colours for each row, writes every cell (a run of one colour a row, as
// the editor's screen mostly is), ending with the marker the bench waits for, and waits for a
// key.
#include <curses.h>

#include <clocale>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kFirstCubeColour = 16;  // the 256-colour terminal's cube starts here
constexpr char kMarker[] = "BRELV.OUT";

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  for (int row = 0; row < kRows; ++row) {
    const auto pair = static_cast<short>(row + 1);
    init_pair(pair, static_cast<short>(kFirstCubeColour + row * 7),
              static_cast<short>(kFirstCubeColour + (kRows - row) * 5));
    attrset(COLOR_PAIR(pair));
    for (int column = 0; column < kColumns; ++column)
      mvaddch(row, column, static_cast<chtype>('!' + (row + column) % 90));
  }
  mvaddstr(kRows - 1, (kColumns - static_cast<int>(sizeof kMarker - 1)) / 2, kMarker);
  refresh();
  getch();
  endwin();
  return 0;
}
