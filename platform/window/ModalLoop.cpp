#include "ModalLoop.h"

#include "DialogInput.h"
#include "Dispatch.h"
#include "Focus.h"

namespace plat::window {

void ModalLoop::dispatch() {
  const auto end = std::chrono::steady_clock::now() + kSlice;
  const std::size_t waiting = m_queue.size();
  MSG message;
  for (std::size_t handed = 0; handed < waiting && !m_run.ended; ++handed) {
    // At least one message a call, however slow its handler.
    if (handed > 0 && std::chrono::steady_clock::now() >= end) {
      break;
    }
    if (!m_queue.take(message)) {
      break;
    }
    // A window destroyed after the message was queued gets nothing.
    if (!IsWindow(message.hwnd)) {
      continue;
    }
    // The dialog's own keys are the dialog's business, as for keys the user presses.
    if (message.message == WM_KEYDOWN && dialogOf(message.hwnd) == m_run.dialog) {
      DialogInput::instance().keyPressed(message.hwnd, static_cast<int>(message.wParam));
      continue;
    }
    deliver(message.hwnd, message.message, message.wParam, message.lParam);
  }
}

}  // namespace plat::window
