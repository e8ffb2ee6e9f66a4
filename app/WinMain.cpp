// The program's entry: COM and the common controls, the application module, and the main dialog.
//
// What must exist before WinMain runs, and in which order it is built:
//  1. The framework's own module objects (the resource instance among them): built ahead of every
//     ordinary static object by their initialisation priority (platform/framework/ModuleObjects.cpp).
//  2. This file's copy of UWM_RADIO_STATE_CHANGED, the one the message map compares with: the map is
//     compiled into this file (MainDlgMessageMap.inc), and the copy comes first because its header is
//     this file's first include that defines a static object.
//  3. g_appModule, defined below that include.
//  4. MainDlg.cpp's copy, the one PostRadioState posts with: app/CMakeLists.txt links this file ahead
//     of the dialog's objects, and static objects are built file by file in link order.
// Their clean-up runs after WinMain has returned, the last built first.
#include "AppModule.h"
#include "MainDlg.h"
#include "RadioStateMessage.h"
#include "platform/com.h"
#include "platform/commctrl.h"
#include "platform/start.h"

plat::framework::Module g_appModule;

#include "MainDlgMessageMap.inc"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // Neither result is examined: nothing in the program depends on COM or on the module's bookkeeping.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
  InitCommonControlsEx(&controls);
  hr = g_appModule.Init(nullptr, instance, nullptr);
  static_cast<void>(hr);

  int result = 0;
  {
    CMainDlg dialog;
    result = static_cast<int>(dialog.DoModal(GetActiveWindow(), 0));
  }

  g_appModule.Term();
  CoUninitialize();
  return result;
}
