#include "Failure.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace plat::kernel {

DWORD errorOfCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::system_error& e) {
    const int code = e.code().value();
    if (code == EMFILE || code == ENFILE) {
      return ERROR_TOO_MANY_OPEN_FILES;
    }
    return code == ENOMEM || code == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_GEN_FAILURE;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace plat::kernel
