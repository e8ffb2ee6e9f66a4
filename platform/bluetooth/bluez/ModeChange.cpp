/*
 * Carries one mode request out as a chain of D-Bus property writes per adapter. The constructor
 * plans the writes and the chains, start() sets each chain going, and each successful reply
 * advances its own chain. The last chain to finish completes the request. Pending replies hold a
 * shared pointer to the object, which keeps it alive once start() has returned.
 */
#include "ModeChange.h"

#include "AdapterProperties.h"
#include "BusErrors.h"
#include "platform/bluetooth.h"

namespace plat::bluetooth::bluez {

ModeChange::ModeChange(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner, AdapterView& view,
                       std::function<void()> changed)
    : m_request(std::move(request)),
      m_calls(calls),
      m_owner(std::move(owner)),
      m_view(view),
      m_changed(std::move(changed)) {
  switch (m_request->mode()) {
    case BTH_DISCOVERABLE:
      m_writes = {{"Powered", true, true}, {"Discoverable", false, true}};
      break;
    case BTH_CONNECTABLE:
      // Discoverable is cleared explicitly, as an adapter may still have it set from an earlier
      // mode.
      m_writes = {{"Powered", true, true}, {"Discoverable", false, false}};
      break;
    default:
      m_writes = {{"Powered", true, false}};
      break;
  }
  for (const std::string& path : m_view.adapters()) {
    m_chains.push_back(Chain{path});
  }
  m_open = m_chains.size();
}

void ModeChange::start(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner, AdapterView& view,
                       std::function<void()> changed) {
  auto change = std::make_shared<ModeChange>(std::move(request), calls, std::move(owner), view, std::move(changed));
  if (change->m_chains.empty()) {
    change->m_request->complete(static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
    return;
  }
  // m_open already counts all chains, so one that finishes at once cannot complete the request
  // early: with two adapters the first finish only takes it from 2 to 1.
  for (std::size_t i = 0; i < change->m_chains.size(); ++i) {
    change->advance(i);
  }
}

void ModeChange::advance(std::size_t chain) {
  Chain& c = m_chains[chain];
  if (c.next == m_writes.size()) {
    finish(chain, static_cast<int>(ERROR_SUCCESS));
    return;
  }
  // Measured afresh for each write, so a chain shares one deadline: if 2000 ms remain and the
  // power write takes 1500, the next gets at most 500. Less than 1 ms rounds to 0 and counts as
  // expired.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(m_request->deadline() - ModeRequest::Clock::now());
  if (left.count() <= 0) {
    finish(chain, static_cast<int>(ERROR_TIMEOUT));
    return;
  }
  const Write write = m_writes[c.next];
  auto self = shared_from_this();
  m_calls.call(m_owner.c_str(), c.path.c_str(), "org.freedesktop.DBus.Properties", "Set",
               g_variant_new("(ssv)", kAdapterInterface, write.property, g_variant_new_boolean(write.value)), nullptr,
               static_cast<int>(left.count()), [self, chain, write](GVariant*, const GError* error) {
                 // An error ends this chain with its later writes unsent; the other adapters carry
                 // on.
                 if (error != nullptr) {
                   self->finish(chain, platformErrorFor(error));
                   return;
                 }
                 // BlueZ confirmed the value; its PropertiesChanged may come only after this reply, and
                 // the caller is told "done" now, so the view takes the value at once.
                 Chain& done = self->m_chains[chain];
                 const std::optional<bool> value = write.value;
                 // A confirmed power write also ends any PowerState transition: BlueZ answers once it is done.
                 const std::optional<PowerState> settled =
                     write.isPower ? std::optional<PowerState>(write.value ? PowerState::On : PowerState::Off)
                                   : std::nullopt;
                 if (self->m_view.update(done.path, write.isPower ? value : std::nullopt,
                                         write.isPower ? std::nullopt : value, settled)) {
                   self->m_changed();
                 }
                 ++done.next;
                 self->advance(chain);
               });
}

// Runs once per chain, since m_open counts chains down and the request completes at zero.
void ModeChange::finish(std::size_t chain, int result) {
  Chain& c = m_chains[chain];
  c.done = true;
  c.result = result;
  if (--m_open > 0) {
    return;
  }
  int outcome = static_cast<int>(ERROR_SUCCESS);
  // Goes by chain order, not by time of reply: if the second adapter fails first and the first one
  // later, the first one's error is reported. Adapters that succeeded keep their new mode.
  for (const Chain& each : m_chains) {
    if (each.result != static_cast<int>(ERROR_SUCCESS)) {
      outcome = each.result;
      break;
    }
  }
  m_request->complete(outcome);
}

}  // namespace plat::bluetooth::bluez
