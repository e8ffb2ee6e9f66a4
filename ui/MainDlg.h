#pragma once
// CMainDlg: the program's one window, a modal dialog with the radio's state and a button to switch it.
#include "CBluetoothRadio.h"
#include "RadioStateMonitor.h"
#include "platform/framework/ControlBinding.h"
#include "platform/framework/ModalDialog.h"
#include "platform/framework/Window.h"
#include "resource.h"

class CMainDlg : public plat::framework::ModalDialog<CMainDlg>, public plat::framework::ControlBinding<CMainDlg> {
 public:
  static const UINT TemplateId = IDD_MAINDLG;

  // Makes the monitor (and with it its stop event); no window, no radio access.
  CMainDlg();
  // The monitor was stopped by OnDestroy while the window still existed.
  ~CMainDlg() override;

  // Map 0 only; defined in MainDlgMessageMap.inc (see there why it is compiled with WinMain).
  BOOL MapMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) override;

  // From the controls into the members (toControls FALSE) for one id or all; always TRUE.
  BOOL BindControls(BOOL toControls = FALSE, UINT controlId = plat::framework::kAllControls);

  // Called by the monitor on its worker thread: posts the report to the dialog's window.
  void PostRadioState(bool enabled);

 protected:
  // Message handlers: each returns the message's result and leaves `handled` set.
  // 1: centred, controls bound, icons set, texts from the radio, monitor started.
  LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // 0: the monitor is stopped and its worker has ended.
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // 0: the texts show wParam != 0 as on.
  LRESULT OnRadioStateChanged(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // 0: the radio was asked for the opposite of its mode now; the texts wait for the stack's report.
  LRESULT OnToggleRadio(WORD code, WORD id, HWND control, BOOL& handled);
  // 0: the dialog is ended with the command's id.
  LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& handled);

  void UpdateStateTexts(bool enabled);

 private:
  plat::framework::Window m_stateText;
  plat::framework::Window m_toggleButton;
  CRadioStateMonitor m_monitor;
  CBluetoothRadio m_radio;
};
