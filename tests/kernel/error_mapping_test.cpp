// The one mapping from what Linux reports to the platform's error codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "kernel/Failure.h"

namespace {

TEST(ErrorMapping, ErrnoToPlatformError) {
  struct Case {
    int error;
    DWORD expected;
  };
  const Case cases[] = {
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
      {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EAGAIN, ERROR_NOT_ENOUGH_MEMORY},
      {ENOSPC, ERROR_NOT_ENOUGH_MEMORY},
      {EDQUOT, ERROR_NOT_ENOUGH_MEMORY},
      {EACCES, ERROR_WRITE_PROTECT},
      {EPERM, ERROR_WRITE_PROTECT},
      {EROFS, ERROR_WRITE_PROTECT},
      {ENOENT, ERROR_NOT_READY},
      {EINVAL, ERROR_GEN_FAILURE},
      {EIO, ERROR_GEN_FAILURE},
      {0, ERROR_GEN_FAILURE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::kernel::errorOfErrno(c.error), c.expected) << "errno " << c.error;
  }
}

DWORD errorOf(void (*thrower)()) {
  try {
    thrower();
  } catch (...) {
    return plat::kernel::errorOfCurrentException();
  }
  return ERROR_SUCCESS;
}

TEST(ErrorMapping, ExceptionsMapAsTheirErrno) {
  EXPECT_EQ(errorOf([] { throw std::bad_alloc(); }), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(errorOf([] { throw std::system_error(EMFILE, std::generic_category()); }), ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(errorOf([] { throw std::system_error(EACCES, std::generic_category()); }), ERROR_WRITE_PROTECT);
  EXPECT_EQ(errorOf([] { throw std::runtime_error("other"); }), ERROR_GEN_FAILURE);
}

}  // namespace
