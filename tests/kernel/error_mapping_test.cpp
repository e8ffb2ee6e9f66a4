// The one mapping from what Linux reports to the platform's error codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "kernel/ErrorCause.h"
#include "kernel/Failure.h"
#include "platform/errorcause.h"

namespace {

// EMFILE and ENFILE map to one code but must give different causes, so each call has to replace
// the cause noted by the one before. The last row checks the same for 0: it shares
// ERROR_GEN_FAILURE with EIO, and the cause must be empty, not a leftover "EIO".
TEST(ErrorMapping, ErrnoToPlatformErrorWithItsNameAsTheCause) {
  struct Case {
    int error;
    DWORD expected;
    const char* cause;
  };
  const Case cases[] = {
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES, "EMFILE"},
      {ENFILE, ERROR_TOO_MANY_OPEN_FILES, "ENFILE"},
      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY, "ENOMEM"},
      {EAGAIN, ERROR_NOT_ENOUGH_MEMORY, "EAGAIN"},
      // A full disk or quota is no lack of memory, and a read-only file system no refusal of the user.
      {ENOSPC, ERROR_DISK_FULL, "ENOSPC"},
      {EDQUOT, ERROR_DISK_FULL, "EDQUOT"},
      {EROFS, ERROR_FILE_READ_ONLY, "EROFS"},
      {EACCES, ERROR_WRITE_PROTECT, "EACCES"},
      {EPERM, ERROR_WRITE_PROTECT, "EPERM"},
      {ENOENT, ERROR_NOT_READY, "ENOENT"},
      {EINVAL, ERROR_GEN_FAILURE, "EINVAL"},
      {EIO, ERROR_GEN_FAILURE, "EIO"},
      {0, ERROR_GEN_FAILURE, ""},
  };
  for (const Case& c : cases) {
    // Must come before the two cause checks, since this call is what notes the cause they read.
    EXPECT_EQ(plat::kernel::errorOfErrno(c.error), c.expected) << "errno " << c.error;
    EXPECT_EQ(plat::kernel::errorCauseOf(c.expected), c.cause) << "errno " << c.error;
    EXPECT_STREQ(GetErrorCauseName(c.expected), c.cause) << "errno " << c.error;
  }
}

TEST(ErrorMapping, ACauseIsGivenOnlyForTheCodeItWasNotedWith) {
  // Called only for its side effect: it notes ENOSPC together with ERROR_DISK_FULL, so asking with
  // another code must give an empty string.
  plat::kernel::errorOfErrno(ENOSPC);
  EXPECT_STREQ(GetErrorCauseName(ERROR_NOT_ENOUGH_MEMORY), "");
  plat::kernel::clearErrorCause();
  EXPECT_STREQ(GetErrorCauseName(ERROR_DISK_FULL), "") << "a cleared cause is gone";
}

// The mapping takes no argument and looks at the exception in flight, so it has to be called
// inside the catch block. ERROR_SUCCESS means that nothing was thrown, which no case expects.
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
