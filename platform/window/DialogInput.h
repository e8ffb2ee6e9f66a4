#pragma once
// Where backends hand the user's input: checked against the thread's modal state, then given
// the default dialog behaviour. Input for a dialog that is not the thread's innermost running
// one (an owner under a nested modal dialog, or a dialog whose loop has ended) is dropped, as
// the platform disables a modal dialog's owner. What befalls the backend's screen is no input,
// and is acted on whatever the modal state.
#include "Backend.h"

namespace plat::window {

class DialogInput : public InputSink {
 public:
  static DialogInput& instance();

  void buttonClicked(HWND button) override;
  void keyPressed(HWND focus, int virtualKey) override;
  void closeRequested(HWND dialog) override;
  void focusMoved(HWND focus) override;
  void screenChanged() override;
  void cannotShow(HWND dialog) override;
};

// True when input for the window (a dialog or a control of one) may act now on this thread.
bool acceptsInput(HWND window);

}  // namespace plat::window
