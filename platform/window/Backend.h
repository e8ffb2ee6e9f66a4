#pragma once
// The one interface every window backend implements. The core keeps the window model
// (windows, texts, rectangles, messages, the modal loop); a backend only renders it and feeds input.
#include <memory>
#include <string>

#include "backend_choice/BackendEntry.h"
#include "platform/types.h"

struct HWND__;
typedef HWND__* HWND;

namespace plat::window {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Pixel metrics of a font, from which dialog units are derived:
// one horizontal unit is averageCharWidth / 4 pixels, one vertical unit height / 8.
struct FontMetrics {
  int averageCharWidth = 0;
  int height = 0;
};

enum class Kind { Dialog, Button, Static };

// What a backend may read of a window. Rectangles are in pixels: screen coordinates for a
// dialog's outer frame, client coordinates of the parent for a control.
struct WindowView {
  HWND handle = nullptr;
  Kind kind = Kind::Dialog;
  HWND parent = nullptr;  // the dialog, for a control; the owner, for a dialog
  int id = 0;
  DWORD style = 0;
  std::u16string text;
  Rect rect;
  Rect client;  // for a dialog: its client area's size (left = top = 0)
  bool visible = false;
  bool isDefault = false;   // a BS_DEFPUSHBUTTON
  std::u16string fontFace;  // the dialog's template font
  int fontPointSize = 0;
};

enum class Change { Text, Rect, Visible, Icon, Focus };

enum class IconSize { Small = 0, Big = 1 };

// Decoded icon image: width x height pixels, 0xAARRGGBB, row 0 at the top.
struct IconImage {
  int width = 0;
  int height = 0;
  const std::uint32_t* argb = nullptr;
};

// What the user did, and what befell the backend's screen, handed from the backend to the core on
// the window's own thread. The core acts on it: a backend never calls the window API itself.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void buttonClicked(HWND button) = 0;
  // Virtual-key codes: VK_RETURN, VK_ESCAPE, VK_SPACE, VK_TAB.
  virtual void keyPressed(HWND focus, int virtualKey) = 0;
  virtual void closeRequested(HWND dialog) = 0;
  virtual void focusMoved(HWND focus) = 0;
  // The screen changed its size (workArea() answers the new one): the core centres the thread's
  // shown dialogs on it again, telling the backend of each move.
  virtual void screenChanged() = 0;
  // The dialog cannot be shown after all (the backend's display went): its run ends as that of a
  // dialog that cannot be shown, with -1 and ERROR_NOT_READY.
  virtual void cannotShow(HWND dialog) = 0;
};

// The thread's message loop as the core sees it: the backend waits on wakeFd (readable while
// posted messages wait) together with its own input, and calls dispatch() each time it is readable.
class LoopDriver {
 public:
  virtual ~LoopDriver() = default;
  virtual int wakeFd() const = 0;
  virtual void dispatch() = 0;
  virtual bool done() const = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  virtual FontMetrics fontMetrics(const std::u16string& face, int pointSize) = 0;
  virtual Rect screen() = 0;
  virtual Rect workArea() = 0;
  // GetSystemMetrics for the indices the backend knows; 0 for the rest.
  virtual int systemMetric(int index) = 0;
  // The outer frame (caption and borders added) around a dialog's client area; both in screen
  // coordinates. Where the desktop draws the frame, it is the frame the desktop says it will
  // draw, or client when the desktop does not tell.
  virtual Rect frameForClient(const Rect& client) = 0;

  // The core made a window (a dialog first, then its controls); false when it cannot be shown.
  // Every call below comes on the thread that made the window.
  virtual bool createWindow(const WindowView& window, InputSink& input) = 0;
  // The core destroys a dialog's controls first, then the dialog.
  virtual void destroyWindow(HWND window) = 0;
  virtual void windowChanged(const WindowView& window, Change what) = 0;
  virtual void iconChanged(HWND dialog, IconSize size, const IconImage& image) = 0;

  // Runs the thread's loop until driver.done(). Loops nest: a handler may start another modal
  // dialog, whose loop runs inside this one. An InputSink call may end the dialog and destroy
  // its windows before it returns.
  virtual void runLoop(LoopDriver& driver) = 0;
};

// The window area's registry rows (see backend_choice/BackendEntry.h).
using BackendEntry = backends::Entry<Backend>;
using BackendRows = backends::Rows<Backend>;

}  // namespace plat::window
