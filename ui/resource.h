#pragma once
// Resource and control identifiers, shared by the resource script and the dialog's code.

#define IDR_MAINFRAME 128
#define IDD_MAINDLG 129

#define IDC_STATE_TEXT 1000
#define IDC_TOGGLE_BUTTON 1002
