// The launcher window has not landed yet: say so and end with 1, never a false success.
#include <cstdlib>

#include "platform/console.h"
#include "shell/main_window.h"

namespace ui {

int Main(const std::wstring&, bool) {
  platform::WriteStderr("the launcher window is not available in this build\n");
  std::exit(1);
}

}  // namespace ui
