// What only tests ask of the stack's registrations (testing/Testing.h: registeredQueueCount): defined
// here so that the programs carry none of it.
#include "bluetooth/NotificationList.h"

namespace plat::bluetooth {

std::size_t NotificationList::size() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_registrations.size();
}

}  // namespace plat::bluetooth
