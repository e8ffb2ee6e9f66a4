#include "TerminalBackend.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "KeyInput.h"
#include "ScreenPainter.h"
#include "TerminalMode.h"
#include "TerminalSize.h"
#include "backend_choice/FailureText.h"
#include "platform/window.h"
#include "window/ScreenMetric.h"

namespace plat::window::terminal {
namespace {

struct TerminalFailure;

std::string& failure() { return backends::moduleFailureText<TerminalFailure>(); }

}  // namespace

TerminalBackend::~TerminalBackend() { TerminalMode::leave(); }

const char* TerminalBackend::name() const { return "terminal"; }

FontMetrics TerminalBackend::fontMetrics(const std::u16string&, int) { return FontMetrics{4, 8}; }

Rect TerminalBackend::screen() {
  TerminalSize size = terminalSize();
  return screenOf(size.columns, size.rows);
}

Rect TerminalBackend::workArea() { return screen(); }

// A terminal shows no icon; the sizes are the platform's usual ones, so that loading one works.
int TerminalBackend::systemMetric(int index) {
  return screenMetric(index, [this] { return screen(); });
}

Rect TerminalBackend::frameForClient(const Rect& client) {
  return Rect{client.left - kUnitsPerCellX, client.top - kUnitsPerCellY, client.right + kUnitsPerCellX,
              client.bottom + kUnitsPerCellY};
}

bool TerminalBackend::createWindow(const WindowView& view, InputSink& input) {
  m_input = &input;
  return m_model.add(view);
}

void TerminalBackend::destroyWindow(HWND window) {
  m_model.remove(window);
  if (m_pressed && !m_model.find(m_pressed)) {
    m_pressed = nullptr;
  }
  showOrHide();
  paintScreen(m_model, false);
}

void TerminalBackend::windowChanged(const WindowView& view, Change what) {
  if (!m_model.find(view.handle)) {
    return;
  }
  switch (what) {
    case Change::Text:
    case Change::Rect:
    case Change::Visible:
      m_model.update(view);
      break;
    case Change::Focus:
      m_model.setFocus(view.kind == Kind::Dialog ? nullptr : view.handle);
      break;
    case Change::Icon:
      return;
  }
  if (m_recentring) {
    return;
  }
  if (what == Change::Visible && view.kind == Kind::Dialog) {
    showOrHide();
    paintScreen(m_model, true);
  } else {
    paintScreen(m_model, false);
  }
}

// A terminal shows no icon.
void TerminalBackend::iconChanged(HWND, IconSize, const IconImage&) {}

void TerminalBackend::showOrHide() {
  if (const ShownWindow* top = m_model.topDialog()) {
    // The terminal was checked when the backend was chosen; should it refuse ncurses' mode now
    // (gone meanwhile), the dialog cannot be shown, and ends as a dialog that cannot be shown
    // does, with -1, rather than run unseen with nobody able to close it.
    if (!TerminalMode::enter() && m_input) {
      m_input->cannotShow(top->handle);
    }
  } else {
    TerminalMode::leave();
  }
}

void TerminalBackend::runLoop(LoopDriver& driver) {
  bool terminalGone = false;
  while (!driver.done()) {
    bool terminal = TerminalMode::active() && !terminalGone;
    pollfd fds[3] = {{driver.wakeFd(), POLLIN, 0},
                     {terminal ? STDIN_FILENO : -1, POLLIN, 0},
                     {terminal ? TerminalMode::resizeFd() : -1, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Nothing can be waited for any more: end the dialog as its close box would.
      terminalGone = true;
      if (const ShownWindow* dialog = m_model.topDialog(); dialog && m_input) {
        m_input->closeRequested(dialog->handle);
      }
      if (!driver.done()) {
        return;
      }
      continue;
    }
    if (fds[2].revents & POLLIN) {
      TerminalMode::takeResize();
      resized();
    }
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // The terminal hung up without a SIGHUP reaching us (it is not our controlling one). It stays
      // readable for ever, each read failing: nobody can answer the dialog any more, so it is
      // closed as the user would close it, and the terminal is watched no more.
      terminalGone = true;
      if (const ShownWindow* dialog = m_model.topDialog(); dialog && m_input) {
        m_input->closeRequested(dialog->handle);
      }
    } else if (fds[1].revents & POLLIN) {
      readInput(driver);
    }
    if (!driver.done() && (fds[0].revents & POLLIN)) {
      driver.dispatch();
    }
  }
}

void TerminalBackend::readInput(const LoopDriver& driver) {
  wint_t code = 0;
  int status = 0;
  while (!driver.done() && TerminalMode::active() && (status = get_wch(&code)) != ERR) {
    Key key = keyFrom(status == KEY_CODE_YES, static_cast<unsigned>(code));
    if (key.meaning == KeyMeaning::Dialog && key.virtualKey == VK_ESCAPE) {
      // The Esc key comes alone. An escape the terminal sent with more behind it is Alt and a key,
      // or a key whose sequence this terminal's description does not know: not the dialog's.
      wint_t next = 0;
      if (get_wch(&next) != ERR) {
        continue;
      }
    }
    const ShownWindow* dialog = m_model.topDialog();
    if (!dialog || !m_input) {
      continue;
    }
    // Handles only from here on: the core may end the dialog and destroy its windows in any call.
    HWND top = dialog->handle;
    const ShownWindow* focused = m_model.find(m_model.focus());
    HWND target = focused && focused->dialog == top ? focused->handle : top;
    switch (key.meaning) {
      case KeyMeaning::Dialog:
        m_input->keyPressed(target, key.virtualKey);
        break;
      case KeyMeaning::Close:
        m_input->closeRequested(top);
        break;
      case KeyMeaning::Repaint:
        paintScreen(m_model, true);
        break;
      case KeyMeaning::Mouse: {
        MEVENT event{};
        if (getmouse(&event) == OK) {
          mouse(event.x, event.y, event.bstate);
        }
        break;
      }
      case KeyMeaning::None:
        break;
    }
  }
}

void TerminalBackend::mouse(int col, int row, unsigned long buttons) {
  HWND under = buttonAt(m_model, col, row);
  if (buttons & BUTTON1_PRESSED) {
    m_pressed = under;
    return;
  }
  // A click is a press and a release on the same button, as with a pointer on the desktop.
  HWND clicked = nullptr;
  if (buttons & BUTTON1_RELEASED) {
    clicked = under && under == m_pressed ? under : nullptr;
    m_pressed = nullptr;
  } else if (buttons & BUTTON1_CLICKED) {
    clicked = under;
  }
  if (clicked && m_input) {
    m_input->buttonClicked(clicked);
  }
}

void TerminalBackend::resized() {
  TerminalSize size = terminalSize();
  resize_term(size.rows, size.columns);
  // The terminal is the work area: the core centres the dialogs on it again, as at the start, and
  // tells each move; they are drawn once, together.
  if (m_input) {
    m_recentring = true;
    m_input->screenChanged();
    m_recentring = false;
  }
  paintScreen(m_model, true);
}

std::unique_ptr<window::Backend> create(backends::Asked) {
  if (!TerminalMode::usable()) {
    failure() = TerminalMode::why();
    return nullptr;
  }
  failure().clear();
  return std::make_unique<TerminalBackend>();
}

const char* whyNot() { return failure().c_str(); }

}  // namespace plat::window::terminal
