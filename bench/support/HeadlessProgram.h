#pragma once
// WinMain on a thread of its own on the headless window backend, as the dialog benchmarks run it: made
// once the benchmark's radio is in place, ready when the dialog exists and its monitor's worker listens,
// closed with Esc. A step that does not happen by the deadline ends the benchmark with its name.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Latch.h"
#include "bluetooth/testing/Testing.h"
#include "kernel/testing/Testing.h"
#include "platform/start.h"
#include "platform/window.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::bench {

class HeadlessProgram {
 public:
  HeadlessProgram(const char* benchmark, std::chrono::milliseconds deadline)
      : m_benchmark(benchmark), m_deadline(deadline) {
    setenv("RADIOLET_WINDOW", "headless", 1);
    // The worker listens once it blocks in its wait with its queue registered.
    radiolet::test::Latch listening;
    plat::kernel::testing::onWaitBlocks([&](DWORD) {
      if (plat::bluetooth::testing::registeredQueueCount() > 0) {
        listening.open();
      }
    });
    m_program = std::thread([this] { WinMain(GetModuleHandleW(nullptr), nullptr, m_line.data(), SW_SHOWDEFAULT); });
    m_dialog = plat::window::headless::waitForDialog(m_deadline);
    if (!m_dialog || !listening.wait(m_deadline)) {
      fail("no dialog, or its monitor never listened");
    }
    plat::kernel::testing::onWaitBlocks(nullptr);
  }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  HWND dialog() const { return m_dialog; }

  // Presses Esc and waits for WinMain to return.
  void close() {
    if (!plat::window::headless::pressKey(m_dialog, VK_ESCAPE, m_deadline)) {
      fail("could not close the dialog");
    }
    m_program.join();
  }

  [[noreturn]] void fail(const char* what) const {
    std::fprintf(stderr, "%s: %s\n", m_benchmark, what);
    std::exit(1);
  }

 private:
  const char* m_benchmark;
  std::chrono::milliseconds m_deadline;
  std::u16string m_line;
  std::thread m_program;
  HWND m_dialog = nullptr;
};

}  // namespace radiolet::bench
