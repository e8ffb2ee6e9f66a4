#include "Failure.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace plat::kernel {

DWORD errorOfErrno(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
    case EAGAIN:
    case ENOSPC:
    case EDQUOT:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EACCES:
    case EPERM:
    case EROFS:
      // Not ERROR_ACCESS_DENIED: to the radio's callers that is a radio held off by a switch; this is a
      // file or a call the user may not make.
      return ERROR_WRITE_PROTECT;
    case ENOENT:
      return ERROR_NOT_READY;
    default:
      return ERROR_GEN_FAILURE;
  }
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
