#include "MainDlg.h"

#include <boost/bind/bind.hpp>

#include "AppModule.h"
#include "RadioStateMessage.h"
#include "platform/resources.h"

using namespace boost::placeholders;

CMainDlg::CMainDlg() = default;

CMainDlg::~CMainDlg() = default;

BOOL CMainDlg::BindControls(BOOL toControls, UINT controlId) {
  static const Row rows[] = {
      {IDC_STATE_TEXT, &CMainDlg::m_stateText},
      {IDC_TOGGLE_BUTTON, &CMainDlg::m_toggleButton},
  };
  return BindRows(rows, toControls, controlId);
}

LRESULT CMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  Center();
  BindControls(FALSE, plat::framework::kAllControls);

  // The icons belong to the window from here on; the dialog keeps no copy to release.
  const HINSTANCE resources = g_appModule.ResourceInstance();
  HICON big = static_cast<HICON>(LoadImageW(resources, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  SetIcon(big, true);
  HICON small =
      static_cast<HICON>(LoadImageW(resources, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  SetIcon(small, false);

  const bool enabled = m_radio.IsEnabled();
  UpdateStateTexts(enabled);

  // The texts already show the state at start; from here on the stack's reports keep them current.
  m_monitor.Start(boost::bind(&CMainDlg::PostRadioState, this, _1));
  return 1;
}

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // Waits for the worker, so nothing is posted once the window is gone.
  m_monitor.Stop();
  return 0;
}

LRESULT CMainDlg::OnRadioStateChanged(UINT, WPARAM wParam, LPARAM, BOOL&) {
  UpdateStateTexts(wParam != 0);
  return 0;
}

LRESULT CMainDlg::OnToggleRadio(WORD, WORD, HWND, BOOL&) {
  // Read afresh each time: the radio may have been switched elsewhere since the texts were set.
  if (m_radio.IsEnabled()) {
    m_radio.Disable();
  } else {
    m_radio.Enable();
  }
  return 0;
}

LRESULT CMainDlg::OnCancel(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id);
  return 0;
}

void CMainDlg::UpdateStateTexts(bool enabled) {
  m_stateText.SetWindowText(enabled ? u"Bluetooth is enabled." : u"Bluetooth is disabled.");
  m_toggleButton.SetWindowText(enabled ? u"Disable" : u"Enable");
}

void CMainDlg::PostRadioState(bool enabled) { PostMessage(UWM_RADIO_STATE_CHANGED, enabled ? 1 : 0, 0); }
