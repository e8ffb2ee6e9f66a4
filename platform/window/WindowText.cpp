/*
 * Moves text between callers and the model, holding the table's lock just for the copy itself.
 * Storing tells the backend after the lock is released.
 */
#include "WindowText.h"

#include <algorithm>

#include "BackendNotify.h"
#include "WindowTable.h"

namespace plat::window {

bool storeText(HWND window, LPCWSTR text) {
  std::u16string copy = text ? std::u16string(text) : std::u16string();
  bool found = WindowTable::instance().with(window, [&](Window& w) { w.text = std::move(copy); });
  if (found) {
    tellBackend(window, Change::Text);
  }
  return found;
}

int copyText(HWND window, LPWSTR buffer, int size) {
  if (!buffer || size < 1) {
    return 0;
  }
  int copied = 0;
  bool found = WindowTable::instance().with(window, [&](Window& w) {
    // One unit is kept back for the zero: size 4 and "Hello" give "Hel" and a result of 3. The cut
    // counts UTF-16 units, so it can split a surrogate pair.
    copied = static_cast<int>(std::min<std::size_t>(w.text.size(), static_cast<std::size_t>(size - 1)));
    std::copy_n(w.text.data(), copied, buffer);
  });
  // Also reached when there is no such window; copied is then 0 and the buffer becomes an empty
  // string.
  buffer[copied] = 0;
  if (!found) {
    return 0;
  }
  return copied;
}

int textLength(HWND window) {
  int length = 0;
  WindowTable::instance().with(window, [&](Window& w) { length = static_cast<int>(w.text.size()); });
  return length;
}

}  // namespace plat::window
