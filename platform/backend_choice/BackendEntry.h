#pragma once
// The one shape of a backend registry row, for every area that has backends (window, bluetooth):
// a name, a factory, why the factory could not make one, and whether it is tried only when named.
#include <cstddef>
#include <memory>

namespace plat::backends {

// How the backend is being asked for: by the automatic choice, or because the user named it. A
// backend may accept conditions by name that the automatic choice should not settle for.
enum class Asked { Automatically, ByName };

template <class Backend>
struct Entry {
  const char* name;
  // Null when the backend cannot run here; then whyNot() says why.
  std::unique_ptr<Backend> (*create)(Asked how);
  // Why the last create() on this thread gave null, in one line without a newline; "" when it did not.
  const char* (*whyNot)();
  // Never taken by the automatic choice (a backend for tests, say).
  bool onlyWhenNamed;
};

// A registry: its rows in the order they are tried.
template <class Backend>
struct Rows {
  const Entry<Backend>* data = nullptr;
  std::size_t count = 0;

  const Entry<Backend>* begin() const { return data; }
  const Entry<Backend>* end() const { return data + count; }
};

}  // namespace plat::backends
