/*
 * Builds dialog templates in memory, runs dialogs on a thread of their own and records the
 * messages they receive. A Script has to exist before its dialog starts and outlive it, because
 * scriptedProc finds it through one global pointer. Each message is recorded under a mutex, so the
 * test's thread can read the list while the dialog runs, and is then answered by the script's
 * handler or by defaultAnswer.
 */
#include "DialogHarness.h"

#include <stdexcept>

#include "window/testing/HeadlessTesting.h"

namespace radiolet_test {
namespace {

Script* current = nullptr;  // set and cleared on the test's thread while no dialog runs

}  // namespace

Bytes standardTemplate(DWORD style, short x, short y, short cx, short cy, const std::u16string& caption,
                       const std::vector<Item>& items, std::uint16_t pointSize, const std::u16string& face) {
  Bytes b;
  b.u32(style).u32(0).u16(static_cast<std::uint16_t>(items.size()));
  b.u16(static_cast<std::uint16_t>(x)).u16(static_cast<std::uint16_t>(y));
  b.u16(static_cast<std::uint16_t>(cx)).u16(static_cast<std::uint16_t>(cy));
  b.u16(0).u16(0).str(caption);
  // The font fields exist only when the style has DS_SETFONT; written without it, they would be
  // read as the start of the first item.
  if (style & DS_SETFONT) {
    b.u16(pointSize).str(face);
  }
  for (const Item& item : items) {
    // Every item must begin on a four-byte boundary, and the strings before it can end off one.
    b.align4().u32(item.style).u32(0);
    b.u16(static_cast<std::uint16_t>(item.x)).u16(static_cast<std::uint16_t>(item.y));
    b.u16(static_cast<std::uint16_t>(item.cx)).u16(static_cast<std::uint16_t>(item.cy)).u16(item.id);
    b.ordinal(item.classAtom).str(item.text).u16(0);
  }
  return b;
}

Bytes programLikeTemplate() {
  return standardTemplate(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 105, 45, u"Radiolet",
                          {{DLG_CLASS_BUTTON, 0x50010001, 28, 24, 50, 14, 1002, u"Disable"},
                           {DLG_CLASS_STATIC, 0x50020001, 16, 7, 73, 8, 1000, u"Bluetooth is enabled.  "}});
}

// The extent is made from the address held in m_bytes, so m_bytes has to be initialised first.
HeapTemplate::HeapTemplate(const std::vector<std::uint8_t>& bytes, std::size_t n)
    : m_bytes(exactCopy(bytes, n)), m_extent(std::make_unique<plat::window::testing::KnownExtent>(m_bytes.get(), n)) {}

Script::Script(Handler handler) : m_handler(std::move(handler)) {
  // A throwing constructor runs no destructor, so the first script stays current.
  if (current) {
    throw std::logic_error("one script at a time");
  }
  current = this;
}

Script::~Script() { current = nullptr; }

DLGPROC Script::proc() { return &Script::scriptedProc; }

std::vector<Seen> Script::seen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_seen;
}

std::vector<Seen> Script::seen(UINT message) const {
  std::vector<Seen> found;
  // Goes through the copy from seen(), which takes the lock itself; locking here as well would
  // lock the same mutex twice.
  for (const Seen& s : seen()) {
    if (s.message == message) {
      found.push_back(s);
    }
  }
  return found;
}

INT_PTR Script::scriptedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Script* script = current;
  if (!script) {
    return FALSE;
  }
  {
    // The lock ends with this block, before the handler runs, so a handler may call seen() or
    // cause further messages without deadlock.
    std::lock_guard<std::mutex> lock(script->m_mutex);
    script->m_seen.push_back(Seen{window, message, wParam, lParam});
  }
  return script->m_handler ? script->m_handler(window, message, wParam, lParam)
                           : defaultAnswer(window, message, wParam, lParam);
}

INT_PTR defaultAnswer(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    return TRUE;
  }
  if (message == WM_COMMAND) {
    // The command's id becomes the dialog's result: button 1002 gives 1002.
    EndDialog(window, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

DialogThread::DialogThread(LPCDLGTEMPLATEW dialogTemplate, DLGPROC proc, LPARAM initParam, HWND owner)
    : m_run([dialogTemplate, proc, initParam, owner] {
        return DialogBoxIndirectParamW(nullptr, dialogTemplate, owner, proc, initParam);
      }) {}

DialogThread::~DialogThread() {
  // A test that failed half-way leaves its dialog open: cancel it so the thread can end. The run's own
  // end fails the test and ends the process if the dialog still does not end.
  if (!result(std::chrono::milliseconds(0))) {
    HWND open = plat::window::headless::waitForDialog(std::chrono::milliseconds(0));
    if (open) {
      plat::window::headless::pressKey(open, VK_ESCAPE, kDeadline);
    }
  }
}

}  // namespace radiolet_test
