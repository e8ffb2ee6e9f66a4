// LoadImageW and DestroyIcon: icons decoded from the executable's icon groups, each behind a
// handle of its own that stays valid until DestroyIcon.
#include "IconTable.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "IconDecoder.h"
#include "IconGroup.h"

namespace plat::window {
namespace {

struct Icon {
  DecodedIcon pixels;
  IconImage view;
};

struct Icons {
  std::mutex mutex;
  std::unordered_map<HICON, std::unique_ptr<Icon>> live;
};

Icons& icons() {
  static Icons table;
  return table;
}

// The bytes of a resource, or false with the last error left as FindResourceW set it.
bool resourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, const std::uint8_t*& data, std::size_t& size) {
  HRSRC found = FindResourceW(instance, name, type);
  if (found == nullptr) {
    return false;
  }
  data = static_cast<const std::uint8_t*>(LockResource(LoadResource(instance, found)));
  size = SizeofResource(instance, found);
  return data != nullptr;
}

HICON adopt(DecodedIcon pixels) {
  auto icon = std::make_unique<Icon>();
  icon->pixels = std::move(pixels);
  icon->view = IconImage{icon->pixels.width, icon->pixels.height, icon->pixels.argb.data()};
  // The handle is the icon's address, known only to the table.
  HICON handle = reinterpret_cast<HICON>(icon.get());
  Icons& table = icons();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.live.emplace(handle, std::move(icon));
  return handle;
}

}  // namespace

const IconImage* iconImage(HICON icon) {
  if (icon == nullptr) {
    return nullptr;
  }
  Icons& table = icons();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.live.find(icon);
  return it == table.live.end() ? nullptr : &it->second->view;
}

}  // namespace plat::window

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  using namespace plat::window;
  if (type != IMAGE_ICON || cx < 0 || cy < 0 || flags != LR_DEFAULTCOLOR || name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::uint8_t* groupData = nullptr;
  std::size_t groupSize = 0;
  if (!resourceBytes(instance, name, RT_GROUP_ICON, groupData, groupSize)) {
    return nullptr;
  }
  std::vector<IconGroupEntry> entries;
  if (!parseIconGroup(groupData, groupSize, entries)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const IconGroupEntry& chosen = entries[bestIconEntry(entries, cx, cy)];
  const std::uint8_t* imageData = nullptr;
  std::size_t imageSize = 0;
  DecodedIcon pixels;
  if (!resourceBytes(instance, MAKEINTRESOURCEW(chosen.iconId), RT_ICON, imageData, imageSize) ||
      !decodeIconImage(imageData, imageSize, pixels)) {
    // The group names an image that is missing or unreadable.
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return adopt(std::move(pixels));
}

BOOL DestroyIcon(HICON icon) {
  using namespace plat::window;
  std::unique_ptr<Icon> gone;
  {
    Icons& table = icons();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.live.find(icon);
    if (it == table.live.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    gone = std::move(it->second);
    table.live.erase(it);
  }
  return TRUE;
}
