// Latency of the window half of a radio report: PostMessageW from a worker thread, the modal
// loop waking, the dialog procedure setting a control's text, measured to an acknowledgement
// back to the worker; against the same hand-off done directly with eventfd and poll between
// two threads. The dialog runs on the headless backend, so no drawing is measured.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Statistics.h"
#include "platform/window.h"
#include "window/testing/KnownExtent.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20000;
constexpr int kBlock = 1000;  // the two ways alternate in blocks, so drift of the machine hits both alike
constexpr UINT kReport = WM_USER + 7;

int ackFd = -1;    // the dialog procedure's acknowledgement
int readyFd = -1;  // raised once the dialog is initialised
std::atomic<HWND> shown{nullptr};

void raise(int fd) {
  const std::uint64_t one = 1;
  (void)!write(fd, &one, sizeof one);
}

void take(int fd) {
  pollfd p{fd, POLLIN, 0};
  std::uint64_t value = 0;
  while (!(poll(&p, 1, -1) > 0 && read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value))) {
  }
}

INT_PTR benchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    shown = dialog;
    raise(readyFd);
    return TRUE;
  }
  if (message == kReport) {
    SetWindowTextW(GetDlgItem(dialog, 1000), wParam ? u"Bluetooth is enabled." : u"Bluetooth is disabled.");
    raise(ackFd);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// A small standard template: caption, one static 1000.
std::vector<std::uint8_t> dialogTemplate() {
  std::vector<std::uint8_t> b;
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  auto str = [&](const char16_t* s) {
    for (; *s; ++s) {
      u16(*s);
    }
    u16(0);
  };
  u32(WS_CAPTION);
  u32(0);
  u16(1);
  u16(0), u16(0), u16(100), u16(40);
  u16(0), u16(0);
  str(u"Bench");
  while (b.size() % 4) {
    b.push_back(0);
  }
  u32(WS_CHILD | WS_VISIBLE);
  u32(0);
  u16(5), u16(5), u16(80), u16(8), u16(1000);
  u16(0xFFFF), u16(DLG_CLASS_STATIC);
  str(u"");
  u16(0);
  return b;
}

struct Figures {
  double median = 0;
  double p99 = 0;
};

Figures figures(const std::vector<double>& ns) {
  return {radiolet::bench::median(ns), radiolet::bench::quantile(ns, 0.99)};
}

}  // namespace

int main() {
  setenv("RADIOLET_WINDOW", "headless", 1);
  ackFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  readyFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const std::vector<std::uint8_t> bytes = dialogTemplate();
  plat::window::testing::KnownExtent known(bytes.data(), bytes.size());
  std::thread dialogThread([&] {
    DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, &benchProc, 0);
  });
  take(readyFd);
  HWND dialog = shown;

  // The raw way: a thread blocked in poll on one eventfd, acknowledging on another.
  int rawGo = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int rawAck = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::atomic<bool> rawStop{false};
  std::thread rawThread([&] {
    for (;;) {
      take(rawGo);
      if (rawStop) {
        return;
      }
      raise(rawAck);
    }
  });

  std::vector<double> posted, raw;
  posted.reserve(kRounds);
  raw.reserve(kRounds);
  // Worker thread: the one that posts, as the monitor's worker does.
  std::thread worker([&] {
    for (int done = 0; done < kRounds; done += kBlock) {
      for (int i = 0; i < kBlock; ++i) {
        auto t0 = Clock::now();
        PostMessageW(dialog, kReport, static_cast<WPARAM>(i & 1), 0);
        take(ackFd);
        posted.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
      }
      for (int i = 0; i < kBlock; ++i) {
        auto t0 = Clock::now();
        raise(rawGo);
        take(rawAck);
        raw.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
      }
    }
  });
  worker.join();
  rawStop = true;
  raise(rawGo);
  rawThread.join();
  PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  dialogThread.join();

  Figures p = figures(posted), r = figures(raw);
  std::printf("posted message to dialog text (headless), %d rounds: median %.0f ns, p99 %.0f ns\n", kRounds, p.median,
              p.p99);
  std::printf("baseline raw eventfd two-thread hand-off:        median %.0f ns, p99 %.0f ns\n", r.median, r.p99);
  std::printf("ratio posted/raw: median %.2f, p99 %.2f\n", p.median / r.median, p.p99 / r.p99);
  return 0;
}
