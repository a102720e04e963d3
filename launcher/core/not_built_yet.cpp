// Operations whose code has not landed yet. Each says so on standard error and ends the process
// with 1, so that no mode ever reports a success it did not earn. Each definition leaves this file
// when its operation lands.
#include <cstdlib>
#include <string>

#include "ops/install.h"
#include "ops/update_in_place.h"
#include "ops/verify.h"
#include "platform/console.h"

namespace {

[[noreturn]] void NotAvailable(const char* what) {
  platform::WriteStderr(std::string(what) + " is not available in this build\n");
  std::exit(1);
}

}  // namespace

namespace core {

bool Install(const InstallArgs&) { NotAvailable("install"); }
bool UpdateInPlace(const std::wstring&) { NotAvailable("update"); }
bool VerifyInstall(const std::wstring&) { NotAvailable("verify"); }

}  // namespace core
