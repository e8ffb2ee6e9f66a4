// The one mapping from what Linux reports to the platform's error codes, and a call that runs out of
// descriptors for real.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "kernel/Failure.h"
#include "platform/kernel.h"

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

// With every descriptor the process may have in use, an event cannot be made, and the caller is told why.
TEST(ErrorMapping, NoDescriptorLeftIsTooManyOpenFiles) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit low = before;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> filler;
  for (;;) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ASSERT_EQ(errno, EMFILE);
      break;
    }
    filler.push_back(fd);
  }
  SetLastError(ERROR_SUCCESS);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const DWORD error = GetLastError();
  for (int fd : filler) {
    close(fd);
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(error, ERROR_TOO_MANY_OPEN_FILES);
  if (event) {
    CloseHandle(event);
  }
}

}  // namespace
