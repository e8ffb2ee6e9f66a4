#include "Failure.h"

#include <string.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "ErrorCause.h"

namespace plat::kernel {

namespace {

DWORD codeOfErrno(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EROFS:
      return ERROR_FILE_READ_ONLY;
    case EACCES:
    case EPERM:
      // Not ERROR_ACCESS_DENIED: to the radio's callers that is a radio held off by a switch; this is a
      // file or a call the user may not make.
      return ERROR_WRITE_PROTECT;
    case ENOENT:
      return ERROR_NOT_READY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace

DWORD errorOfErrno(int error) {
  const DWORD code = codeOfErrno(error);
  const char* name = error != 0 ? strerrorname_np(error) : nullptr;
  noteErrorCause(code, name != nullptr ? name : "");
  return code;
}

DWORD errorOfCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::system_error& e) {
    return errorOfErrno(e.code().value());
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace plat::kernel
