#include "CSignalEvent.h"

#include <pthread.h>

CSignalEvent::CSignalEvent() : m_event(nullptr) {
  sigemptyset(&m_signals);
  sigaddset(&m_signals, SIGINT);
  sigaddset(&m_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
  m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_thread = std::thread([this] {
    int signal = 0;
    sigwait(&m_signals, &signal);
    SetEvent(m_event);
  });
}

CSignalEvent::~CSignalEvent() {
  // A SIGTERM aimed at the thread itself is taken by its sigwait; once one signal came it has ended and
  // this one stays pending, blocked, harmlessly until exit.
  if (WaitForSingleObject(m_event, 0) != WAIT_OBJECT_0) {
    pthread_kill(m_thread.native_handle(), SIGTERM);
  }
  m_thread.join();
  CloseHandle(m_event);
}
