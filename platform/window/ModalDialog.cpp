#include "ModalDialog.h"

#include <algorithm>

#include "BackendNotify.h"
#include "DialogCreation.h"
#include "Dispatch.h"
#include "Focus.h"
#include "ModalLoop.h"
#include "PostedQueue.h"
#include "ProcessBackend.h"
#include "ThreadWindows.h"
#include "WindowTable.h"
#include "resources/ResourceExtent.h"

namespace plat::window {
namespace {

// Reads the template from the bytes of the resource (or registered range) it lies in, so the
// reader can never run past them; false with the last error set.
bool readTemplate(LPCDLGTEMPLATEW dialogTemplate, DialogTemplate& out) {
  if (!dialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::uint8_t* begin = nullptr;
  std::size_t size = 0;
  const auto* start = reinterpret_cast<const std::uint8_t*>(dialogTemplate);
  if (!resourceExtent(start, &begin, &size)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  DWORD error = ERROR_SUCCESS;
  if (!parseDialogTemplate(start, static_cast<std::size_t>(begin + size - start), out, error)) {
    SetLastError(error);
    return false;
  }
  return true;
}

// The run on the thread's stack of modal dialogs, and its windows: taken away however the run
// leaves, so an exception thrown by a dialog procedure leaves no dead run behind.
class RunScope {
 public:
  RunScope(ModalRun& run, Backend& backend) : m_run(run), m_backend(backend) { thisThread().modal.push_back(&m_run); }
  ~RunScope() {
    if (IsWindow(m_run.dialog)) {
      removeDialog(m_run.dialog, m_backend);
    }
    auto& modal = thisThread().modal;
    modal.erase(std::remove(modal.begin(), modal.end(), &m_run), modal.end());
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  ModalRun& m_run;
  Backend& m_backend;
};

void show(HWND dialog) {
  WindowTable::instance().with(dialog, [](Window& w) { w.setVisible(true); });
  tellBackend(dialog, Change::Visible);
  thisThread().active = dialog;
}

// What the thread had before the dialog came back to the owner once the dialog is gone.
void giveBackToOwner(HWND dialog, HWND owner) {
  ThreadWindows& thread = thisThread();
  bool focusInside = thread.focus && (thread.focus == dialog || !IsWindow(thread.focus));
  if (thread.active == dialog || (thread.active && !IsWindow(thread.active))) {
    thread.active = IsWindow(owner) && IsWindowVisible(owner) ? owner : nullptr;
  }
  if (!focusInside) {
    return;
  }
  std::optional<Window> o = WindowTable::instance().copy(owner);
  HWND back = o && o->threadId == GetCurrentThreadId() ? (o->focus && IsWindow(o->focus) ? o->focus : owner) : nullptr;
  if (back) {
    moveFocus(back);
  } else {
    recordFocus(nullptr);
  }
}

// WM_DESTROY reaches the dialog while its windows still exist, then they go.
void destroy(HWND dialog, HWND owner, Backend& backend) {
  bool wasVisible = false;
  WindowTable::instance().with(dialog, [&](Window& w) {
    wasVisible = w.visible();
    w.setVisible(false);
  });
  if (wasVisible) {
    tellBackend(dialog, Change::Visible);
  }
  deliver(dialog, WM_DESTROY, 0, 0);
  removeDialog(dialog, backend);
  giveBackToOwner(dialog, owner);
}

}  // namespace

INT_PTR runModalDialog(LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM initParam) {
  DialogTemplate parsed;
  if (!readTemplate(dialogTemplate, parsed)) {
    return -1;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  // A control as owner stands for its dialog: dialogs are owned by dialogs.
  owner = dialogOf(owner);
  Backend* backend = processBackend();
  if (!backend) {
    SetLastError(ERROR_NOT_READY);
    return -1;
  }
  std::shared_ptr<PostedQueue> queue = thisThreadQueue();
  if (!queue) {
    return -1;
  }

  DialogPlacement placement;
  placement.owner = owner;
  placement.font =
      parsed.hasFont ? backend->fontMetrics(parsed.face, parsed.pointSize) : backend->fontMetrics(std::u16string(), 0);
  DWORD error = ERROR_SUCCESS;
  HWND dialog = createDialog(parsed, placement, proc, queue, *backend, error);
  if (!dialog) {
    SetLastError(error);
    return -1;
  }

  ModalRun run;
  run.dialog = dialog;
  RunScope scope(run, *backend);
  HWND firstStop = firstTabStop(dialog);
  LRESULT wantsFocus = deliver(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), initParam);
  if (wantsFocus && !run.ended) {
    // The first tab stop as it is now: the procedure may have changed the controls.
    if (HWND first = firstTabStop(dialog)) {
      moveFocus(first);
    }
  }
  if (!run.ended) {
    show(dialog);
    ModalLoop loop(run, *queue);
    backend->runLoop(loop);
  }
  destroy(dialog, owner, *backend);
  return run.result;
}

}  // namespace plat::window
