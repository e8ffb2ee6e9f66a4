#pragma once
// Running dialogs of the window core on a thread of their own under the headless backend, from
// templates built in the test, with a dialog procedure each test scripts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Deadline.h"
#include "HeadlessWindows.h"
#include "LittleEndian.h"
#include "ThreadRun.h"
#include "platform/window.h"
#include "window/testing/KnownExtent.h"

namespace radiolet_test {

using radiolet::test::kDeadline;

// One item of a template, in dialog units.
struct Item {
  std::uint16_t classAtom;  // DLG_CLASS_BUTTON, DLG_CLASS_STATIC, ...
  DWORD style;
  short x, y, cx, cy;
  std::uint16_t id;
  std::u16string text;
};

// A standard template: head, no menu, the dialog class, the caption, the font when style has
// DS_SETFONT, then the items at four-byte boundaries.
Bytes standardTemplate(DWORD style, short x, short y, short cx, short cy, const std::u16string& caption,
                       const std::vector<Item>& items, std::uint16_t pointSize = 8,
                       const std::u16string& face = u"MS Sans Serif");

// A dialog like the program's: a default push button 1002 (the only tab stop) and a static 1000.
Bytes programLikeTemplate();

// Template bytes in a heap block of exactly their size, known to the core as template bytes.
class HeapTemplate {
 public:
  explicit HeapTemplate(const std::vector<std::uint8_t>& bytes) : HeapTemplate(bytes, bytes.size()) {}
  // The first n bytes only.
  HeapTemplate(const std::vector<std::uint8_t>& bytes, std::size_t n);
  LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(m_bytes.get()); }

 private:
  std::unique_ptr<std::uint8_t[]> m_bytes;
  std::unique_ptr<plat::window::testing::KnownExtent> m_extent;
};

// What a scripted dialog procedure saw, in order.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The procedure's behaviour: its answer to each message. Unset, WM_INITDIALOG answers TRUE and
// any WM_COMMAND ends the dialog with the command's id.
using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

class Script {
 public:
  explicit Script(Handler handler = nullptr);
  ~Script();
  static DLGPROC proc();

  std::vector<Seen> seen() const;
  // The messages seen with that number.
  std::vector<Seen> seen(UINT message) const;

 private:
  static INT_PTR scriptedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  mutable std::mutex m_mutex;
  std::vector<Seen> m_seen;
  Handler m_handler;
};

// Default answers, for handlers that only change some messages.
INT_PTR defaultAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// DialogBoxIndirectParamW on a thread of its own.
class DialogThread {
 public:
  DialogThread(LPCDLGTEMPLATEW dialogTemplate, DLGPROC proc, LPARAM initParam = 0, HWND owner = nullptr);
  // Cancels a dialog a failed test left open, then waits for the call to return.
  ~DialogThread();

  // The result once the call has returned, or nothing at the timeout.
  std::optional<INT_PTR> result(std::chrono::milliseconds timeout = kDeadline) { return m_run.result(timeout); }
  // GetLastError on the dialog's thread right after the call returned.
  DWORD lastError() { return m_run.lastError(); }

 private:
  radiolet::test::ThreadRun m_run;
};

// Template bytes run as a dialog with the scripted procedure; the template outlives the run.
class ScriptedDialog {
 public:
  explicit ScriptedDialog(const Bytes& bytes, LPARAM initParam = 0)
      : m_template(bytes.data), m_run(m_template.get(), Script::proc(), initParam) {}

  // The result once the call has returned, or nothing at the timeout.
  std::optional<INT_PTR> result(std::chrono::milliseconds timeout = kDeadline) { return m_run.result(timeout); }
  // GetLastError on the dialog's thread right after the call returned.
  DWORD lastError() { return m_run.lastError(); }

 private:
  HeapTemplate m_template;
  DialogThread m_run;
};

using radiolet::test::useHeadlessWindows;

}  // namespace radiolet_test
