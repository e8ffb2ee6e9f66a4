#pragma once
// Windows, messages and modal dialogs: the platform's window calls as the program and its
// dialog framework make them.
//
// A window belongs to the thread that made it. Messages posted to it wait in that thread's
// queue and are handed out by the modal loop running on that thread; messages sent to it are
// handled at once, on the caller's thread, which must be the window's own.
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/styles.h"

struct HWND__;
typedef HWND__* HWND;
typedef std::intptr_t LONG_PTR;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// A dialog procedure: TRUE when it handled the message (for most messages its result then is
// the dialog's DWLP_MSGRESULT), FALSE to leave the message to the default dialog handling.
typedef INT_PTR (*DLGPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT WM_USER = 0x0400;
// Dialog messages: the default push button's id (DC_HASDEFID in the high word), or setting it.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Numbers RegisterWindowMessageW hands out.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

// Button notification codes, in the high word of WM_COMMAND's wParam.
constexpr WORD BN_CLICKED = 0;

// WM_SETICON / WM_GETICON.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// Virtual keys the dialogs act on.
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// SystemParametersInfoW.
constexpr UINT SPI_GETWORKAREA = 0x0030;

// GetWindowLongW / SetWindowLongW and their pointer-sized forms.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
constexpr int GWLP_USERDATA = -21;
// A dialog's own slots: the result of the message its procedure handled, and one for its user.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_USER = static_cast<int>(2 * sizeof(LRESULT));

// GetWindow.
constexpr UINT GW_OWNER = 4;

// SetWindowPos.
#define HWND_TOP (static_cast<HWND>(nullptr))
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Last errors of the window calls.
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;

// Modal dialogs ------------------------------------------------------------------------------

// Creates the dialog from the standard template, runs its modal loop on the calling thread and
// destroys it; the value given to EndDialog, or -1 with the last error set when the dialog
// cannot be made: ERROR_INVALID_PARAMETER (null template), ERROR_INVALID_DATA (a template that
// is short, truncated or inconsistent, or that lies neither in a loaded resource nor in bytes a
// test registered), ERROR_CANNOT_FIND_WND_CLASS (a control other than
// a button or static, or a dialog class of its own), ERROR_INVALID_WINDOW_HANDLE (an owner that
// is no window), ERROR_NOT_READY (no window backend can run here). The dialog is hidden while
// WM_INITDIALOG runs and shown after it unless it was ended there. A null procedure leaves every
// message to the default handling. The instance is not used: templates come from memory.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC dialogProc,
                                LPARAM initParam);
// Marks the dialog's modal loop to end with `result`; FALSE (ERROR_INVALID_WINDOW_HANDLE) for a
// window that is no modal dialog of this thread.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog's child with that id, or null (ERROR_CONTROL_ID_NOT_FOUND, or
// ERROR_INVALID_WINDOW_HANDLE for a dialog that is no window).
HWND GetDlgItem(HWND dialog, int id);
// The control's id; 0 (ERROR_INVALID_WINDOW_HANDLE) for no window.
int GetDlgCtrlID(HWND control);

// Texts --------------------------------------------------------------------------------------

// Copies the text (null: empty) into the window, on the window's own thread.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Characters copied into text[0, maxCount - 1], zero-terminated; 0 for an empty text, a bad
// window, or maxCount < 1 (nothing written then).
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
// The text's length in characters; 0 for an empty text or a bad window.
int GetWindowTextLengthW(HWND window);

// Messages -----------------------------------------------------------------------------------

// The window's answer to the message, handled now; 0 with ERROR_INVALID_WINDOW_HANDLE for no
// window, 0 with ERROR_WINDOW_OF_OTHER_THREAD when called from a thread other than the
// window's (sending across threads is not offered).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread and returns at once; safe from any thread.
// Messages arrive in the order posted; one still queued when its window is destroyed is
// dropped. No count limits the queue: every message waits until its thread takes it, however
// long that thread is busy. FALSE with ERROR_INVALID_WINDOW_HANDLE (null or no window) or
// ERROR_NOT_ENOUGH_MEMORY (no memory left to hold the message).
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A number in 0xC000..0xFFFF, the same for every registration of the name (compared without
// regard to case) in this process; 0 for a null or empty name or when the range is used up.
// Safe from any thread and during static construction.
UINT RegisterWindowMessageW(LPCWSTR name);

// Windows ------------------------------------------------------------------------------------

BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
// Shows or hides; whether it was visible before.
BOOL ShowWindow(HWND window, int command);
// The calling thread's active window (its innermost shown dialog), or null when none.
HWND GetActiveWindow();
// The window that had the focus on the calling thread, or null; the focus moves to `window`
// (a window of this thread; null takes the focus away).
HWND SetFocus(HWND window);
// The calling thread's focus window, or null.
HWND GetFocus();
// A control's dialog, or a dialog's owner; null when there is none or for no window.
HWND GetParent(HWND window);
// GW_OWNER: the dialog's owner (null for a control or none); null for other commands.
HWND GetWindow(HWND window, UINT command);
// GWL_STYLE, GWL_EXSTYLE or GWL_ID; 0 with ERROR_INVALID_WINDOW_HANDLE or
// ERROR_INVALID_PARAMETER (another index).
LONG GetWindowLongW(HWND window, int index);
// The previous value of GWL_STYLE, GWL_EXSTYLE or GWL_ID; 0 with the last error as above.
LONG SetWindowLongW(HWND window, int index, LONG value);
// GWLP_USERDATA, or for a dialog DWLP_MSGRESULT and DWLP_USER, besides the indices above.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// The previous value; 0 with the last error as above.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// The outer rectangle in screen coordinates (a control's: its dialog's client origin added).
BOOL GetWindowRect(HWND window, LPRECT rect);
// The client area: left = top = 0.
BOOL GetClientRect(HWND window, LPRECT rect);
// Moves and/or sizes (outer rectangle; a control's is in its dialog's client coordinates);
// SWP_SHOWWINDOW / SWP_HIDEWINDOW show or hide. The Z order and activation are not modelled.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// Metrics ------------------------------------------------------------------------------------

// The backend's value for the index (SM_CXSCREEN, SM_CYSCREEN, SM_CXICON, SM_CYICON,
// SM_CXSMICON, SM_CYSMICON), 0 for any other or when no backend can run.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA writes the work area, in screen coordinates, into the RECT `data` points to;
// FALSE (ERROR_INVALID_PARAMETER) for another action or null data, (ERROR_NOT_READY) when no
// backend can run.
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT winIni);
