#include "BlockWait.h"

#include <algorithm>

#include "platform/types.h"

namespace plat::bluetooth::bluez {

namespace {

GSource* timer(std::chrono::milliseconds after, GSourceFunc callback, gpointer data) {
  GSource* source = g_timeout_source_new(static_cast<guint>(std::max<long long>(after.count(), 0)));
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, g_main_context_get_thread_default());
  return source;
}

}  // namespace

BlockWait::BlockWait(const AdapterView& view, std::function<void(std::shared_ptr<ModeRequest>)> writes)
    : m_view(view), m_writes(std::move(writes)) {}

BlockWait::~BlockWait() { abortAll(); }

void BlockWait::add(std::shared_ptr<ModeRequest> request, After after, Blocks now) {
  // The kernel has taken the record: that much of the switch is done.
  request->markProgress();
  m_waiting.push_back(Waiting{this, std::move(request), after});
  Waiting& waiting = m_waiting.back();
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(waiting.request->deadline() - ModeRequest::Clock::now());
  waiting.deadline = timer(left, &BlockWait::onDeadline, &waiting);
  if (after == After::Unblock) {
    waiting.grace = timer(kBluetoothdGrace, &BlockWait::onGrace, &waiting);
  }
  changed(now);
}

void BlockWait::changed(Blocks now) {
  m_blocks = now;
  // Ending one may start writes that change the view and come back here, or add another waiting
  // switch: each ended one is taken out before it is acted on, and the list is looked at afresh.
  for (bool again = true; again;) {
    again = false;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
      int result = 0;
      const Verdict verdict = judge(*it, now, result);
      if (verdict != Verdict::Wait) {
        end(it, verdict, result);
        again = true;
        break;
      }
    }
  }
}

BlockWait::Verdict BlockWait::judge(Waiting& waiting, Blocks now, int& result) {
  const ServiceState service = m_view.service();
  const std::map<std::string, AdapterFlags> adapters = m_view.snapshot();
  if (waiting.after == After::Block) {
    // Without bluetoothd, or with no adapter on, the block alone has put the radio off.
    const bool anyOn = service == ServiceState::Ready &&
                       std::any_of(adapters.begin(), adapters.end(), [](const auto& a) { return a.second.on(); });
    result = static_cast<int>(ERROR_SUCCESS);
    return anyOn ? Verdict::Wait : Verdict::Done;
  }
  if (now.hard) {
    result = static_cast<int>(ERROR_ACCESS_DENIED);
    return Verdict::Done;
  }
  if (!now.soft) {
    waiting.sawUnblocked = true;
  } else if (waiting.sawUnblocked) {
    // Blocked again from elsewhere (a key, another program) after our unblock: that is the answer.
    result = static_cast<int>(ERROR_DEVICE_NOT_AVAILABLE);
    return Verdict::Done;
  }
  if (service == ServiceState::Absent) {
    result = static_cast<int>(ERROR_SERVICE_NOT_ACTIVE);
    return Verdict::Done;
  }
  if (!waiting.sawUnblocked || service != ServiceState::Ready || adapters.empty()) {
    // A platform switch's adapter comes back as a new one once unblocked; wait for it.
    return Verdict::Wait;
  }
  bool allOn = true;
  for (const auto& entry : adapters) {
    if (entry.second.inTransition()) {
      waiting.sawTransition = true;
      waiting.request->markProgress();
      return Verdict::Wait;
    }
    allOn = allOn && entry.second.powered;
  }
  // Powered by bluetoothd, or its change over and the adapter still off, or no sign of one in time:
  // the writes go on (a power write is then needed at most for an adapter still off).
  return allOn || waiting.sawTransition || waiting.graceOver ? Verdict::Writes : Verdict::Wait;
}

void BlockWait::end(std::list<Waiting>::iterator it, Verdict verdict, int result) {
  std::shared_ptr<ModeRequest> request = it->request;
  stop(it->deadline);
  stop(it->grace);
  m_waiting.erase(it);
  if (verdict == Verdict::Writes) {
    m_writes(std::move(request));
  } else {
    request->complete(result);
  }
}

void BlockWait::abortAll() {
  while (!m_waiting.empty()) {
    end(m_waiting.begin(), Verdict::Done, static_cast<int>(ERROR_OPERATION_ABORTED));
  }
}

void BlockWait::stop(GSource*& source) {
  if (source != nullptr) {
    g_source_destroy(source);
    g_source_unref(source);
    source = nullptr;
  }
}

std::list<BlockWait::Waiting>::iterator BlockWait::find(const Waiting* waiting) {
  return std::find_if(m_waiting.begin(), m_waiting.end(), [waiting](const Waiting& w) { return &w == waiting; });
}

gboolean BlockWait::onDeadline(gpointer data) {
  Waiting* waiting = static_cast<Waiting*>(data);
  BlockWait* self = waiting->owner;
  // Each waiting switch has timers of its own: the one firing is its switch's deadline.
  self->end(self->find(waiting), Verdict::Done, static_cast<int>(ERROR_TIMEOUT));
  return G_SOURCE_REMOVE;
}

gboolean BlockWait::onGrace(gpointer data) {
  Waiting* waiting = static_cast<Waiting*>(data);
  BlockWait* self = waiting->owner;
  g_source_unref(waiting->grace);
  waiting->grace = nullptr;
  waiting->graceOver = true;
  self->changed(self->m_blocks);
  return G_SOURCE_REMOVE;
}

}  // namespace plat::bluetooth::bluez
