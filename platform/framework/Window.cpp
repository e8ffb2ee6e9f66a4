/*
 * Forwards window operations to the platform on the held handle, and centres a window. Center
 * collects rectangles that share one coordinate system, leaves the arithmetic to centredCorner,
 * then moves the window without resizing, restacking or activating it.
 */
#include "platform/framework/Window.h"

#include "framework/Centring.h"

namespace plat::framework {
namespace {

Area areaOf(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

bool hasStyle(HWND window, LONG style) { return (GetWindowLongW(window, GWL_STYLE) & style) != 0; }

}  // namespace

HWND Window::Detach() {
  HWND handle = m_handle;
  m_handle = nullptr;
  return handle;
}

HWND Window::GetDlgItem(int id) const { return ::GetDlgItem(m_handle, id); }

BOOL Window::SetWindowText(LPCWSTR text) const { return ::SetWindowTextW(m_handle, text); }

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(m_handle, message, wParam, lParam);
}

BOOL Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageW(m_handle, message, wParam, lParam);
}

BOOL Window::EndDialog(INT_PTR result) const { return ::EndDialog(m_handle, result); }

// Returns the icon previously set for that size, or null if there was none.
HICON Window::SetIcon(HICON icon, bool big) const {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BOOL Window::Center(HWND reference) const {
  if (!m_handle) {
    return FALSE;
  }
  RECT own;
  if (!GetWindowRect(m_handle, &own)) {
    return FALSE;
  }

  // A control is centred in its dialog's client area, in the coordinates it is placed in.
  if (hasStyle(m_handle, WS_CHILD)) {
    RECT client;
    if (!GetClientRect(GetParent(m_handle), &client)) {
      return FALSE;
    }
    // Only the size of own counts, so its screen coordinates do no harm here. A control 100 wide
    // in a client area 300 wide goes to x = 150 - 50 = 100.
    const Corner corner = centredCorner(areaOf(own), areaOf(client), areaOf(client));
    return SetWindowPos(m_handle, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  RECT work;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    return FALSE;
  }
  if (!reference) {
    reference = GetWindow(m_handle, GW_OWNER);
  }
  // A hidden owner is no place to centre on: the user could not see what the dialog belongs to.
  RECT around = work;
  if (!reference || !hasStyle(reference, WS_VISIBLE) || !GetWindowRect(reference, &around)) {
    around = work;
  }

  // All three are in screen coordinates. A window 400 wide over an owner spanning 0 to 200 would
  // start at 100 - 200 = -100; a work area from 0 to 1000 moves it to 0.
  const Corner corner = centredCorner(areaOf(own), areaOf(around), areaOf(work));
  return SetWindowPos(m_handle, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace plat::framework
