#pragma once
// Puts every adapter into one mode, on the loop thread: per adapter the property writes in order (power
// first, since BlueZ refuses Discoverable on an unpowered adapter), all adapters at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdapterView.h"
#include "BusCalls.h"
#include "ModeRequest.h"

namespace plat::bluetooth::bluez {

class ModeChange : public std::enable_shared_from_this<ModeChange> {
 public:
  // Starts the writes for request on the adapters of view, sent to the service's unique name owner.
  // changed runs after each confirmed write (the view already holds it). The request completes with
  // ERROR_SUCCESS when every write succeeded, else with the error of the first failing adapter by path.
  static void start(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner, AdapterView& view,
                    std::function<void()> changed);

  ModeChange(std::shared_ptr<ModeRequest> request, BusCalls& calls, std::string owner, AdapterView& view,
             std::function<void()> changed);

 private:
  struct Write {
    const char* property;
    bool isPower;
    bool value;
  };
  struct Chain {
    std::string path;
    std::size_t next = 0;
    bool done = false;
    int result = 0;
  };

  void advance(std::size_t chain);
  void finish(std::size_t chain, int result);

  std::shared_ptr<ModeRequest> m_request;
  BusCalls& m_calls;
  const std::string m_owner;
  AdapterView& m_view;
  std::function<void()> m_changed;
  std::vector<Write> m_writes;
  std::vector<Chain> m_chains;
  std::size_t m_open = 0;
};

}  // namespace plat::bluetooth::bluez
