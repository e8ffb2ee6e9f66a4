#include "platform/framework/DialogCore.h"

#include "framework/Faults.h"
#include "framework/ModuleObjects.h"
#include "window/DirectAnswers.h"

namespace plat::framework {

DialogCore::DialogCore() { m_callData.dialog = this; }

DialogCore::~DialogCore() {
  // Nothing may still find an object that is going away.
  ModuleObjects& objects = ModuleObjects::instance();
  objects.forgetCreation(m_callData);
  objects.detach(m_callData);
}

DLGPROC DialogCore::DialogProcedure() { return &DispatchMessages; }

void DialogCore::AfterFinalMessage(HWND) {}

INT_PTR DialogCore::RunModal(UINT templateId, HWND owner, LPARAM initParam) {
  // One object, one window: a run inside its own run would attach a second window to it.
  if (m_handle || m_callData.window) {
    SetLastError(ERROR_BUSY);
    return -1;
  }
  ModuleObjects& objects = ModuleObjects::instance();
  m_callData.threadId = GetCurrentThreadId();
  objects.recordCreation(m_callData);
  faults::creationRecorded();

  // The template is part of the program's own resources; should it be missing all the same, the run
  // fails as it does when the dialog cannot be made, with the lookup's last error.
  const HINSTANCE instance = objects.resourceInstance();
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  INT_PTR result = -1;
  if (loaded) {
    result = DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(loaded), owner, &StartProcedure, initParam);
  }

  // A dialog that could not be made leaves its record behind, and one whose window went without
  // WM_DESTROY is still attached: neither may be found again.
  const DWORD error = GetLastError();
  objects.forgetCreation(m_callData);
  if (m_callData.window) {
    objects.detach(m_callData);
    m_callData.window = nullptr;
    m_callData.procedure = nullptr;
    m_handle = nullptr;
  }
  SetLastError(error);
  return result;
}

INT_PTR DialogCore::StartProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ModuleObjects& objects = ModuleObjects::instance();
  CallData* entry = objects.findAttached(window);
  if (!entry) {
    // The first message of a new window: it belongs to the dialog this thread recorded last.
    DialogCore* dialog = objects.takeCreation(GetCurrentThreadId());
    if (!dialog) {
      return FALSE;
    }
    entry = &dialog->m_callData;
    dialog->m_handle = window;
    entry->window = window;
    entry->procedure = dialog->DialogProcedure();
    objects.attach(*entry);
  }
  return entry->procedure(window, message, wParam, lParam);
}

INT_PTR DialogCore::DispatchMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CallData* entry = ModuleObjects::instance().findAttached(window);
  if (!entry) {
    return FALSE;
  }
  return entry->dialog->dispatch(window, message, wParam, lParam);
}

INT_PTR DialogCore::dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  INT_PTR answer = FALSE;
  if (MapMessage(window, message, wParam, lParam, result, 0)) {
    // WM_INITDIALOG's result is the procedure's own answer (whether the platform sets the focus);
    // so are a few others'. Every other result is the dialog's message result.
    if (plat::window::answersDirectly(message)) {
      answer = result;
    } else {
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      answer = TRUE;
    }
  }
  if (message == WM_DESTROY) {
    // The final message goes straight to the map, as a send on the window's own thread would, so the
    // framework sees whether the map took it.
    LRESULT ignored = 0;
    if (!MapMessage(window, kFinalMessage, 0, 0, ignored, 0)) {
      finish(window);
    }
  }
  return answer;
}

void DialogCore::finish(HWND window) {
  ModuleObjects::instance().detach(m_callData);
  m_callData.window = nullptr;
  m_callData.procedure = nullptr;
  m_handle = nullptr;
  // Last: the hook may end the object's life.
  AfterFinalMessage(window);
}

}  // namespace plat::framework
