/* The baseline of the terminal benchmark: a bare ncurses screen with the dialog's box and two
 * texts, waiting for a key in a blocking getch(), as plain a terminal program as there is. Its
 * keys are read as Radiolet's are (keypad mode, the same ESCDELAY), so that both take the same
 * wait to tell a lone Esc from the start of a key's sequence, and it ends on any key. */
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_CTYPE, "");
  initscr();
  raw();
  noecho();
  curs_set(0);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  WINDOW *box_window = newwin(8, 37, (LINES - 8) / 2, (COLS - 37) / 2);
  box(box_window, 0, 0);
  mvwaddstr(box_window, 0, 13, " Radiolet ");
  mvwaddstr(box_window, 2, 7, "Bluetooth is enabled.");
  wattron(box_window, A_REVERSE);
  mvwaddstr(box_window, 4, 13, "[ Disable ]");
  wattroff(box_window, A_REVERSE);
  refresh();
  wrefresh(box_window);
  keypad(box_window, TRUE);
  wgetch(box_window);
  endwin();
  return 0;
}
