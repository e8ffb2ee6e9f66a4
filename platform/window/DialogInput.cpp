/*
 * Turns what a backend reports into dialog behaviour. User input passes through acceptsInput
 * first, then becomes a command, a focus change or a WM_CLOSE message.
 */
#include "DialogInput.h"

#include "DialogEnd.h"
#include "DialogKeys.h"
#include "Dispatch.h"
#include "Focus.h"
#include "ScreenChange.h"
#include "ThreadWindows.h"
#include "WindowTable.h"

namespace plat::window {

DialogInput& DialogInput::instance() {
  static DialogInput* input = new DialogInput;
  return *input;
}

bool acceptsInput(HWND window) {
  std::optional<Window> w = WindowTable::instance().copy(window);
  if (!w || w->threadId != GetCurrentThreadId()) {
    return false;
  }
  // A control is judged by its parent, since runs belong to dialogs.
  HWND dialog = w->kind == Kind::Dialog ? w->handle : w->parent;
  ThreadWindows& thread = thisThread();
  ModalRun* run = thread.runOf(dialog);
  return run && !run->ended && thread.innermost() == dialog;
}

void DialogInput::buttonClicked(HWND button) {
  if (!acceptsInput(button)) {
    return;
  }
  if (std::optional<Command> click = clickOf(button)) {
    sendCommand(*click);
  }
}

void DialogInput::keyPressed(HWND focus, int virtualKey) {
  if (!acceptsInput(focus)) {
    return;
  }
  HWND dialog = dialogOf(focus);
  if (focus == dialog) {
    // The dialog itself was named: the key goes to the control that has the focus, if any.
    std::optional<Window> d = WindowTable::instance().copy(dialog);
    if (d && d->focus && IsWindow(d->focus)) {
      focus = d->focus;
    }
  }
  KeyEffect effect = dialogKey(dialog, focus, virtualKey);
  // Focus moves before the command goes out, because the command's handler may end the dialog or
  // start another.
  if (effect.focusTo) {
    moveFocus(effect.focusTo);
  }
  if (effect.command) {
    sendCommand(*effect.command);
  }
}

void DialogInput::closeRequested(HWND dialog) {
  // The first test turns away a control's handle, which acceptsInput would let through.
  if (dialogOf(dialog) == dialog && acceptsInput(dialog)) {
    deliver(dialog, WM_CLOSE, 0, 0);
  }
}

void DialogInput::focusMoved(HWND focus) {
  if (acceptsInput(focus)) {
    recordFocus(focus);
  }
}

void DialogInput::screenChanged() { centreDialogsOnWorkArea(); }

void DialogInput::cannotShow(HWND dialog) {
  // Must come before SetLastError: when the dialog has no run, endModalDialog sets an error of its
  // own, which would otherwise replace ERROR_NOT_READY.
  endModalDialog(dialog, -1);
  SetLastError(ERROR_NOT_READY);
}

}  // namespace plat::window
