#include "BluezBackend.h"

#include <algorithm>

#include "BluezWatcher.h"
#include "BusConnect.h"
#include "LoopThread.h"
#include "bluetooth/CreationWait.h"
#include "kernel/WindowOwners.h"
#include "platform/bluetooth.h"

namespace plat::bluetooth::bluez {

BluezBackend::BluezBackend(std::string address) : m_loop(std::make_unique<LoopThread>()) {
  auto onStart = [this, address = std::move(address)] {
    // The connect goes on while the loop runs: a bus that never answers holds neither the loop nor a stop.
    m_connect = std::make_unique<BusConnect>(address, [this](GDBusConnection* connection, const std::string& why) {
      if (connection != nullptr) {
        m_watcher = std::make_unique<BluezWatcher>(
            m_view, [this] { notifyListener(); },
            [this](bool activatable) {
              std::lock_guard<std::mutex> lock(m_answerMutex);
              m_answered = true;
              m_activatable = activatable;
              m_answerChanged.notify_all();
            });
        m_watcher->open(connection);
      }
      {
        std::lock_guard<std::mutex> lock(m_answerMutex);
        m_busError = why;
        m_opened = true;
        m_busFailed = connection == nullptr;
        m_answerChanged.notify_all();
      }
      // A bus that answers after a read gave up on it: what it says now is news.
      notifyListener();
    });
  };
  auto onStop = [this] {
    {
      // Calls cancelled now complete their requests; none of them may start another switch.
      std::lock_guard<std::mutex> lock(m_windowSwitchMutex);
      m_closing = true;
    }
    if (m_connect) {
      m_connect->cancel(m_loop->context());
      m_connect.reset();
    }
    if (m_watcher) {
      m_watcher->close(m_loop->context());
      m_watcher.reset();
    }
  };
  m_loop->start(std::move(onStart), std::move(onStop));
}

BluezBackend::~BluezBackend() {
  finishWindowSwitches();
  m_loop->stop();
}

void BluezBackend::finishWindowSwitches() {
  std::unique_lock<std::mutex> lock(m_windowSwitchMutex);
  // Each switch ends by its own deadline at the latest; the one after it gets a deadline of its own.
  while (m_windowSwitch) {
    const std::shared_ptr<ModeRequest> current = m_windowSwitch;
    const auto ended = [&] { return m_windowSwitch != current; };
    const auto deadline = current->deadline();
    // A bluetoothd that has not answered anything of the switch by now has stopped answering: the
    // process does not wait out the budget for it.
    const auto answerBy = std::min(current->started() + kExitAnswerWait, deadline);
    if (m_windowSwitchEnded.wait_until(lock, answerBy, ended)) {
      continue;
    }
    if (!current->progressed() || !m_windowSwitchEnded.wait_until(lock, deadline, ended)) {
      return;
    }
  }
}

std::string BluezBackend::busError() {
  std::lock_guard<std::mutex> lock(m_answerMutex);
  return m_busError;
}

BluezBackend::Answer BluezBackend::waitForAnswer(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(m_answerMutex);
  creation::waitUntil(lock, m_answerChanged, deadline, [this] { return m_busFailed || m_answered; });
  if (m_busFailed) {
    return Answer::NoBus;
  }
  if (!m_answered) {
    // Connected or not, a bus that has not told whether org.bluez runs has not answered.
    return m_opened && m_view.service() != ServiceState::Absent ? Answer::Silent : Answer::BusSilent;
  }
  if (m_view.service() == ServiceState::Absent) {
    return m_activatable ? Answer::NotRunning : Answer::NotInstalled;
  }
  return Answer::Ready;
}

void BluezBackend::start(PowerListener listener) {
  std::lock_guard<std::mutex> lock(m_listenerMutex);
  m_listener = std::move(listener);
  m_listener(m_view.radioOn());
}

int BluezBackend::getMode(DWORD& mode) {
  if (!busAnswered()) {
    return static_cast<int>(ERROR_SERVICE_REQUEST_TIMEOUT);
  }
  return m_view.mode(mode);
}

bool BluezBackend::busAnswered() {
  std::lock_guard<std::mutex> lock(m_answerMutex);
  // Not connected yet, or connected without a word on org.bluez: the bus itself is what is silent.
  return m_busFailed || m_answered || (m_opened && m_view.service() != ServiceState::Absent);
}

int BluezBackend::setMode(DWORD mode) {
  if (mode > BTH_DISCOVERABLE) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  }
  if (m_loop->onLoopThread()) {
    // A listener asking to switch the radio would wait on the very thread that must do the switching.
    return static_cast<int>(ERROR_BUSY);
  }
  if (plat::kernel::thisThreadOwnsWindows()) {
    return switchForWindowThread(mode);
  }
  auto request = std::make_shared<ModeRequest>(mode, ModeRequest::Clock::now() + kSetModeBudget);
  post(request);
  return request->wait();
}

void BluezBackend::post(std::shared_ptr<ModeRequest> request) {
  auto start = [this, request] {
    if (m_watcher) {
      m_watcher->setMode(request);
    } else {
      request->complete(static_cast<int>(busAnswered() ? ERROR_SERVICE_NOT_ACTIVE : ERROR_SERVICE_REQUEST_TIMEOUT));
    }
  };
  if (m_loop->onLoopThread()) {
    start();
  } else {
    m_loop->post(std::move(start));
  }
}

int BluezBackend::switchForWindowThread(DWORD mode) {
  const auto now = ModeRequest::Clock::now();
  std::shared_ptr<ModeRequest> request;
  {
    std::lock_guard<std::mutex> lock(m_windowSwitchMutex);
    // A switch that has its outcome is over, even while its completion has yet to clear it: the press that
    // ended it may already have returned, and the next press is a switch of its own, not a wish for later.
    if (m_windowSwitch && !m_windowSwitch->completed()) {
      // A switch is on its way already: this press only says where the radio should end up.
      if (mode == m_windowSwitch->mode()) {
        m_windowSwitchNext.reset();
      } else {
        m_windowSwitchNext = mode;
      }
      return static_cast<int>(ERROR_IO_PENDING);
    }
    request = std::make_shared<ModeRequest>(mode, now + kWindowSwitchBudget);
    request->onComplete([this, done = request.get()](int) { windowSwitchDone(done); });
    // This press is the latest: whatever an earlier one asked for meanwhile is replaced by it.
    m_windowSwitchNext.reset();
    m_windowSwitch = request;
  }
  post(request);
  return request->waitUntil(now + kWindowThreadWait).value_or(static_cast<int>(ERROR_IO_PENDING));
}

void BluezBackend::windowSwitchDone(const ModeRequest* done) {
  std::shared_ptr<ModeRequest> next;
  {
    std::lock_guard<std::mutex> lock(m_windowSwitchMutex);
    if (m_windowSwitch.get() != done) {
      // A press after its outcome has started the switch now in flight already.
      return;
    }
    m_windowSwitch.reset();
    m_windowSwitchEnded.notify_all();
    if (!m_windowSwitchNext || m_closing) {
      m_windowSwitchNext.reset();
      return;
    }
    next = std::make_shared<ModeRequest>(*m_windowSwitchNext, ModeRequest::Clock::now() + kWindowSwitchBudget);
    m_windowSwitchNext.reset();
    next->onComplete([this, done = next.get()](int) { windowSwitchDone(done); });
    m_windowSwitch = next;
  }
  // Requests complete on the loop thread, so this starts the next one there at once.
  post(next);
}

void BluezBackend::notifyListener() {
  std::lock_guard<std::mutex> lock(m_listenerMutex);
  if (m_listener) {
    // Read under the lock: whichever call comes last carries the newest state.
    m_listener(m_view.radioOn());
  }
}

}  // namespace plat::bluetooth::bluez
