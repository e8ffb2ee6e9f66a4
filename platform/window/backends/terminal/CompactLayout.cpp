#include "CompactLayout.h"

#include "CellText.h"

namespace plat::window::terminal {
namespace {

// The blanks that pad a static's text in its template say nothing and would push it off centre.
std::wstring trimmed(const std::wstring& text) {
  std::size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    return std::wstring();
  }
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

bool boxFits(const Cells& box, int columns, int rows) {
  return box.col >= 0 && box.row >= 0 && box.right() <= columns && box.bottom() <= rows;
}

std::wstring buttonLabel(const std::wstring& text) { return L"[ " + text + L" ]"; }

std::vector<PlacedText> compactLayout(const ScreenModel& model, const ShownWindow& dialog, int columns, int rows) {
  std::vector<PlacedText> lines;
  if (columns < 1 || rows < 1) {
    return lines;
  }
  for (Kind kind : {Kind::Static, Kind::Button}) {
    for (const ShownWindow* control : model.controlsOf(dialog.handle)) {
      if (control->kind != kind || !control->visible) {
        continue;
      }
      std::wstring text = trimmed(control->text);
      if (text.empty()) {
        continue;
      }
      // The brackets go first when the width is short: they only say that it is a button, which
      // its highlight says too.
      if (kind == Kind::Button) {
        std::wstring label = buttonLabel(text);
        text = cellWidth(label) <= columns ? label : text;
      }
      lines.push_back(PlacedText{control->handle, firstColumns(text, columns), 0, 0});
    }
  }
  if (static_cast<int>(lines.size()) > rows) {
    lines.resize(static_cast<std::size_t>(rows));
  }
  int row = (rows - static_cast<int>(lines.size())) / 2;
  for (PlacedText& line : lines) {
    line.row = row++;
    line.col = (columns - cellWidth(line.text)) / 2;
  }
  return lines;
}

}  // namespace plat::window::terminal
