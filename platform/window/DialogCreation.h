#pragma once
// Making a dialog's windows from a read template: the dialog (hidden), then its controls in
// template order, each made known to the backend.
#include <memory>

#include "Backend.h"
#include "platform/window.h"
#include "resources/DialogTemplate.h"

namespace plat::window {

class PostedQueue;

// Where the dialog will be and which font it measures in.
struct DialogPlacement {
  HWND owner = nullptr;  // a dialog, or null
  FontMetrics font;
};

// The new dialog, or null with error set: ERROR_CANNOT_FIND_WND_CLASS for a control of a
// class other than button or static, or a dialog of a class of its own; ERROR_NOT_ENOUGH_MEMORY
// when the backend cannot show a window. Nothing of a failed dialog is left behind.
HWND createDialog(const DialogTemplate& dialogTemplate, const DialogPlacement& placement, DLGPROC proc,
                  const std::shared_ptr<PostedQueue>& queue, Backend& backend, DWORD& error);

// Takes the dialog and its controls out of the model and the backend, and forgets the messages
// still queued for them. No message is sent.
void removeDialog(HWND dialog, Backend& backend);

}  // namespace plat::window
