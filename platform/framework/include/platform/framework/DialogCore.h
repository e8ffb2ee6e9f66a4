#pragma once
// What every dialog of the framework shares, whatever its class: the window it is attached to, the
// start procedure that attaches it, and the dispatch of each message to the dialog's message map.
#include "platform/framework/CallData.h"
#include "platform/framework/Window.h"

namespace plat::framework {

// Sent by the framework to the dialog right after WM_DESTROY. A map that leaves it unhandled says the
// dialog is done with its window: the framework then forgets the window and calls AfterFinalMessage.
constexpr UINT kFinalMessage = 0x7FFF;

class DialogCore : public Window {
 public:
  // The slots below are in this order on purpose: message map, destructor, procedure getter, hook.

  // The dialog's message map: TRUE when it handled the message, with `result` set. mapId picks one of
  // several maps a class may have; 0 is the main one.
  virtual BOOL MapMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) = 0;
  virtual ~DialogCore();
  // The procedure the platform calls for every message once the window is attached.
  virtual DLGPROC DialogProcedure();
  // Called once the window is gone and forgotten; the default does nothing.
  virtual void AfterFinalMessage(HWND window);

  DialogCore(const DialogCore&) = delete;
  DialogCore& operator=(const DialogCore&) = delete;

 protected:
  DialogCore();

  // The modal run from dialog template `templateId` of the resource instance: the value given to
  // EndDialog, or -1 with the last error set when the dialog could not be shown.
  INT_PTR RunModal(UINT templateId, HWND owner, LPARAM initParam);

  // The framework's dialog procedure: hands each message to the attached dialog's map.
  static INT_PTR CALLBACK DispatchMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR CALLBACK StartProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void finish(HWND window);

  CallData m_callData;
};

}  // namespace plat::framework
