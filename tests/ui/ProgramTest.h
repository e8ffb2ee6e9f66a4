#pragma once
// The program in this process: WinMain on a thread of its own, the headless window backend, and a
// simulated radio of the test's own behind a gate that can hold its reports back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GatedRadio.h"
#include "Latch.h"
#include "TempDir.h"
#include "ThreadRun.h"
#include "platform/window.h"

namespace radiolet::test {

class ProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Sets the radio's mode before the program starts and waits until the stack has seen the change.
  void setRadio(DWORD mode);
  // The radio's mode now, as another program would read it.
  DWORD radioMode();

  // WinMain with this command line and show command, on a thread of its own.
  std::unique_ptr<ThreadRun> startProgram(const char16_t* commandLine = u"", int showCommand = 10);
  // The program's dialog once it is shown, or null (with a failure) at the deadline.
  HWND waitForDialog();
  // Sets the radio, starts WinMain (the fixture's, closed by closeDialog) and returns its dialog once it
  // shows that state and its worker listens; null (with a failure) at the deadline.
  HWND openDialog(DWORD mode);
  // Closes the dialog with Esc and checks that WinMain ended with IDCANCEL.
  void closeDialog(HWND dialog);
  // Starts watching for the monitor's worker to listen (startProgram does it for WinMain).
  void watchForWorker();
  // True once the monitor's worker has registered its queue with the stack and waits on it, so stack
  // events from now on reach the dialog; false at the deadline.
  bool waitForWorker();
  // A control's text as the backend shows it, or "<no control>".
  std::u16string text(HWND dialog, int id);
  // True once both texts say the radio is on (or off); false at the deadline.
  bool waitForTexts(HWND dialog, bool on);

  const std::string& simDir() const { return m_dir; }
  RadioGate& gate() { return *m_gate; }

 private:
  TempDir m_temp;
  const std::string m_dir = m_temp.path();
  std::shared_ptr<RadioGate> m_gate;
  std::u16string m_commandLine;
  std::unique_ptr<ThreadRun> m_program;
  Latch m_listening;
};

// The texts the dialog shows for a radio that is on or off.
const char16_t* stateText(bool on);
const char16_t* buttonText(bool on);

}  // namespace radiolet::test
