#pragma once
// Where a backend keeps why its last create() gave null, for its registry row's whyNot(). The chooser
// asks why right after asking for the backend, on the same thread. Each backend names its own Tag, a
// type in an unnamed namespace of its file, so that no two backends share a text.
#include <string>

namespace plat::backends {

// One text per thread.
template <class Tag>
std::string& failureText() {
  thread_local std::string text;
  return text;
}

// One text per process, for a backend in a module the program opens: LeakSanitizer's scan of a
// thread's dynamically loaded thread-local storage crashes at exit. One create() runs at a time (the
// program's chooser holds its lock), and the module's caller copies the text at once.
template <class Tag>
std::string& moduleFailureText() {
  static std::string* text = new std::string;
  return *text;
}

}  // namespace plat::backends
