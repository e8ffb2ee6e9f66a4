#include "ModeChange.h"

#include <algorithm>

#include "AdapterProperties.h"
#include "BusErrors.h"
#include "platform/bluetooth.h"

namespace plat::bluetooth::bluez {

namespace {

// Whether the adapter's power has moved on from `before` and come to rest: the pending change has ended.
bool changeEnded(const AdapterFlags& before, const AdapterFlags& now) {
  return !now.inTransition() && (now.powered != before.powered || now.powerState != before.powerState);
}

}  // namespace

ModeChange::ModeChange(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner, AdapterView& view,
                       Hooks hooks)
    : m_request(std::move(request)),
      m_calls(calls),
      m_owner(std::move(owner)),
      m_view(view),
      m_hooks(std::move(hooks)) {
  switch (m_request->mode()) {
    case BTH_DISCOVERABLE:
      m_writes = {{"Powered", true, true}, {"Discoverable", false, true}};
      break;
    case BTH_CONNECTABLE:
      m_writes = {{"Powered", true, true}, {"Discoverable", false, false}};
      break;
    default:
      m_writes = {{"Powered", true, false}};
      break;
  }
  for (const std::string& path : m_view.adapters()) {
    Chain chain;
    chain.path = path;
    m_chains.push_back(std::move(chain));
  }
  m_open = m_chains.size();
}

ModeChange::~ModeChange() {
  stopTimer();
  // Let go while a write still waited (a Busy answered as the service was being left): its caller
  // must not be left without an outcome.
  if (m_open > 0) {
    m_request->complete(static_cast<int>(ERROR_OPERATION_ABORTED));
  }
}

std::shared_ptr<ModeChange> ModeChange::start(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner,
                                              AdapterView& view, Hooks hooks) {
  auto change = std::make_shared<ModeChange>(std::move(request), calls, std::move(owner), view, std::move(hooks));
  if (change->m_chains.empty()) {
    change->m_request->complete(static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
    return change;
  }
  for (std::size_t i = 0; i < change->m_chains.size(); ++i) {
    change->advance(i);
  }
  return change;
}

void ModeChange::advance(std::size_t chain) {
  Chain& c = m_chains[chain];
  if (c.next == m_writes.size()) {
    finish(chain, static_cast<int>(ERROR_SUCCESS));
    return;
  }
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(m_request->deadline() - ModeRequest::Clock::now());
  if (left.count() <= 0) {
    finish(chain, static_cast<int>(ERROR_TIMEOUT));
    return;
  }
  const Write write = m_writes[c.next];
  const std::map<std::string, AdapterFlags> adapters = m_view.snapshot();
  const auto found = adapters.find(c.path);
  if (found == adapters.end()) {
    finish(chain, static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
    return;
  }
  c.sentWith = found->second;
  auto self = shared_from_this();
  m_calls.call(m_owner.c_str(), c.path.c_str(), "org.freedesktop.DBus.Properties", "Set",
               g_variant_new("(ssv)", kAdapterInterface, write.property, g_variant_new_boolean(write.value)), nullptr,
               static_cast<int>(left.count()),
               [self, chain, write](GVariant*, const GError* error) { self->answered(chain, write, error); });
  if (write.isPower) {
    // bluetoothd takes calls in order and its library answers Ping itself: an answer says the Set was
    // taken in and the controller is at work, so running out of time then means "still switching".
    auto request = m_request;
    m_calls.call(m_owner.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                 static_cast<int>(left.count()), [request](GVariant*, const GError* error) {
                   if (error == nullptr) {
                     request->markProgress();
                   }
                 });
  }
}

void ModeChange::answered(std::size_t chain, Write write, const GError* error) {
  if (m_chains[chain].done) {
    return;
  }
  if (error != nullptr) {
    const int code = platformErrorFor(error);
    if (code == static_cast<int>(ERROR_BUSY)) {
      busy(chain);
      return;
    }
    finish(chain, code);
    return;
  }
  m_request->markProgress();
  // BlueZ confirmed the value; its PropertiesChanged comes only after this reply, and the caller is told
  // "done" now, so the view takes the value at once.
  Chain& done = m_chains[chain];
  const std::optional<bool> value = write.value;
  // A confirmed power write also ends any PowerState transition: BlueZ answers once it is done.
  const std::optional<PowerState> settled =
      write.isPower ? std::optional<PowerState>(write.value ? PowerState::On : PowerState::Off) : std::nullopt;
  const AdapterFlags before = done.sentWith;
  if (m_view.update(done.path, write.isPower ? value : std::nullopt, write.isPower ? std::nullopt : value,
                    before.powerState == PowerState::Unknown ? std::nullopt : settled)) {
    m_hooks.changed();
  }
  ++done.next;
  advance(chain);
}

void ModeChange::busy(std::size_t chain) {
  // BlueZ is alive and at work on a power change of its own: wait for that change's end (its
  // PropertiesChanged), then write again. The change may have ended already, before the answer came.
  m_request->markProgress();
  Chain& c = m_chains[chain];
  const std::map<std::string, AdapterFlags> adapters = m_view.snapshot();
  const auto found = adapters.find(c.path);
  if (found == adapters.end()) {
    finish(chain, static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
    return;
  }
  if (changeEnded(c.sentWith, found->second)) {
    advance(chain);
    return;
  }
  c.sentWith = found->second;
  c.waiting = true;
  if (m_timer == nullptr) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_request->deadline() - ModeRequest::Clock::now());
    m_timer = g_timeout_source_new(static_cast<guint>(std::max<long long>(left.count(), 0)));
    g_source_set_callback(m_timer, &ModeChange::onDeadline, this, nullptr);
    g_source_attach(m_timer, g_main_context_get_thread_default());
  }
}

void ModeChange::viewChanged() {
  auto self = shared_from_this();
  const std::map<std::string, AdapterFlags> adapters = m_view.snapshot();
  const int blocked = m_request->mode() != BTH_POWER_OFF && m_hooks.blockedNow ? m_hooks.blockedNow() : 0;
  for (std::size_t i = 0; i < m_chains.size(); ++i) {
    Chain& c = m_chains[i];
    if (!c.waiting || c.done) {
      continue;
    }
    const auto found = adapters.find(c.path);
    if (blocked != 0) {
      c.waiting = false;
      finish(i, blocked);
    } else if (found == adapters.end()) {
      c.waiting = false;
      finish(i, static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
    } else if (changeEnded(c.sentWith, found->second)) {
      c.waiting = false;
      advance(i);
    }
  }
  if (std::none_of(m_chains.begin(), m_chains.end(), [](const Chain& c) { return c.waiting; })) {
    stopTimer();
  }
}

void ModeChange::abort() {
  auto self = shared_from_this();
  for (std::size_t i = 0; i < m_chains.size(); ++i) {
    if (m_chains[i].waiting && !m_chains[i].done) {
      m_chains[i].waiting = false;
      finish(i, static_cast<int>(ERROR_OPERATION_ABORTED));
    }
  }
  stopTimer();
}

gboolean ModeChange::onDeadline(gpointer data) {
  ModeChange* change = static_cast<ModeChange*>(data);
  auto self = change->shared_from_this();
  // The source is done with once this returns; it must not be destroyed again.
  g_source_unref(change->m_timer);
  change->m_timer = nullptr;
  for (std::size_t i = 0; i < change->m_chains.size(); ++i) {
    if (change->m_chains[i].waiting && !change->m_chains[i].done) {
      change->m_chains[i].waiting = false;
      change->finish(i, static_cast<int>(ERROR_TIMEOUT));
    }
  }
  return G_SOURCE_REMOVE;
}

void ModeChange::stopTimer() {
  if (m_timer != nullptr) {
    g_source_destroy(m_timer);
    g_source_unref(m_timer);
    m_timer = nullptr;
  }
}

void ModeChange::finish(std::size_t chain, int result) {
  Chain& c = m_chains[chain];
  if (c.done) {
    return;
  }
  c.done = true;
  c.result = result;
  if (--m_open > 0) {
    return;
  }
  int outcome = static_cast<int>(ERROR_SUCCESS);
  for (const Chain& each : m_chains) {
    if (each.result != static_cast<int>(ERROR_SUCCESS)) {
      outcome = each.result;
      break;
    }
  }
  // BlueZ says Blocked for any rfkill block; only a hard block read from rfkill is a switch or key.
  if (outcome == static_cast<int>(ERROR_DEVICE_NOT_AVAILABLE) && m_hooks.hardBlocked && m_hooks.hardBlocked()) {
    outcome = static_cast<int>(ERROR_ACCESS_DENIED);
  }
  stopTimer();
  m_request->complete(outcome);
}

}  // namespace plat::bluetooth::bluez
