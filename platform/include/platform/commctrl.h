#pragma once
// The common controls library's initialisation. The controls the program uses (buttons and
// statics) are always there, so the call only checks what it is given.
#include "platform/types.h"

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX), 8
  DWORD dwICC;   // ICC_* classes wanted
};
typedef INITCOMMONCONTROLSEX* LPINITCOMMONCONTROLSEX;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "the structure is two DWORDs");

constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;

// TRUE when the structure is there and its dwSize is 8; FALSE (ERROR_INVALID_PARAMETER) for a
// null pointer or any other size.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
