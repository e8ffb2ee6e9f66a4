#pragma once
// The heap holder of a thread's callable: what StartThread hands to the new thread.

// The abstract holder; the new thread deletes it through this base once the callable has run.
class CThreadFuncBase {
 public:
  virtual ~CThreadFuncBase() {}
  // Calls the held callable once.
  virtual void Invoke() = 0;
};

// Holds its own copy of the callable, so the caller's may change or go away once the holder is made.
template <typename Func>
class CThreadFunc : public CThreadFuncBase {
 public:
  explicit CThreadFunc(const Func& func) : m_func(func) {}
  ~CThreadFunc() override {}

  // A result of the callable, if it has one, is dropped.
  void Invoke() override { m_func(); }

 private:
  Func m_func;
};
