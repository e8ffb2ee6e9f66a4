// The module object: initialise, terminate once, the resource instance, and the framework's own objects
// being ready before any ordinary static object of the program is built.
#include "platform/framework/Module.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/ModuleObjects.h"
#include "framework/testing/Testing.h"

namespace plat::framework {
namespace {

// Built during static construction at the default priority, from a file the linker places before the
// framework's library: the framework's objects must already be there.
struct EarlyReader {
  HINSTANCE seen = ModuleObjects::instance().resourceInstance();
};
EarlyReader early;
Module staticModule;
struct LateReader {
  Module* seen = ModuleObjects::instance().processModule();
};
LateReader late;

TEST(ModuleObjects, AreReadyBeforeOrdinaryStaticObjects) {
  EXPECT_NE(early.seen, nullptr);
  EXPECT_EQ(early.seen, GetModuleHandleW(nullptr));
  // The first module built becomes the process's module.
  EXPECT_EQ(late.seen, &staticModule);
}

TEST(Module, GivesTheExecutableAsResourceInstanceBeforeAndAfterInit) {
  Module module;
  EXPECT_EQ(module.ResourceInstance(), GetModuleHandleW(nullptr));
  ASSERT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), nullptr), S_OK);
  EXPECT_EQ(module.ResourceInstance(), GetModuleHandleW(nullptr));
  EXPECT_EQ(module.ModuleInstance(), GetModuleHandleW(nullptr));
  module.Term();
  EXPECT_EQ(module.ResourceInstance(), GetModuleHandleW(nullptr));
}

TEST(Module, RecordsTheThreadThatInitialisesItAsTheMainThread) {
  Module module;
  EXPECT_EQ(module.MainThreadId(), 0u);
  DWORD other = 0;
  HRESULT result = E_FAIL;
  std::thread initialiser([&] {
    result = module.Init(nullptr, GetModuleHandleW(nullptr), nullptr);
    other = GetCurrentThreadId();
  });
  initialiser.join();
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(module.MainThreadId(), other);
  EXPECT_NE(module.MainThreadId(), GetCurrentThreadId());
}

TEST(Module, TerminatesOnceAndCanBeInitialisedAgain) {
  Module module;
  module.Term();  // before any Init: nothing to release
  ASSERT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), nullptr), S_OK);
  EXPECT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), nullptr), S_FALSE);
  module.Term();
  EXPECT_FALSE(module.IsInitialised());
  EXPECT_EQ(module.MainThreadId(), 0u);
  module.Term();  // a second termination does nothing (the sanitizer build sees a double release)
  EXPECT_FALSE(module.IsInitialised());
  EXPECT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), nullptr), S_OK);
  EXPECT_TRUE(module.IsInitialised());
  // The destructor terminates what is still initialised; the leak checker sees it if it did not.
}

TEST(Module, ReportsOutOfMemoryAndStaysUninitialised) {
  Module module;
  testing::failNextModuleInit();
  EXPECT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), nullptr), E_OUTOFMEMORY);
  EXPECT_FALSE(module.IsInitialised());
  EXPECT_EQ(module.ModuleInstance(), nullptr);
  module.Term();
  EXPECT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), nullptr), S_OK);
}

TEST(Module, RefusesClassTablesAndTypeLibrariesItCannotServe) {
  Module module;
  int placeholder = 0;
  const auto* classes = reinterpret_cast<const ClassTableRow*>(&placeholder);
  const auto* library = reinterpret_cast<const TypeLibraryId*>(&placeholder);
  EXPECT_EQ(module.Init(classes, GetModuleHandleW(nullptr), nullptr), E_INVALIDARG);
  EXPECT_EQ(module.Init(nullptr, GetModuleHandleW(nullptr), library), E_INVALIDARG);
  EXPECT_FALSE(module.IsInitialised());
}

}  // namespace
}  // namespace plat::framework
