// A program for the terminal tests: the program's own dialog template, shown on the window
// backend the environment chooses, with a dialog procedure that throws when its button is
// pressed; the exception escapes WinMain to the start routine, as any that escapes the program.
// With the command line "lose-terminal", its standard output stops being the terminal while the
// dialog initialises, before it is shown.
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/resources.h"
#include "platform/start.h"
#include "platform/window.h"

namespace {

constexpr int kMainDialog = 129;
constexpr int kToggleButton = 1002;
bool g_loseTerminal = false;

INT_PTR CALLBACK throwingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    if (g_loseTerminal) {
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDOUT_FILENO);
      close(nowhere);
    }
    // In the middle of the screen, as the program's dialog centres itself.
    RECT frame{};
    GetWindowRect(dialog, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kToggleButton) {
    throw std::runtime_error("the probe's button threw");
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  g_loseTerminal = commandLine && std::u16string(commandLine).find(u"lose-terminal") != std::u16string::npos;
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(kMainDialog), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  if (!loaded) {
    return -1;
  }
  return static_cast<int>(
      DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), nullptr, throwingProc, 0));
}
