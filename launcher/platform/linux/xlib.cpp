#include "platform/linux/xlib.h"

#include <string>

#include "platform/posix/loaded_library.h"

namespace platform {
namespace {

struct XlibTable : XlibFunctions {
  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, open_display, XOpenDisplay);
    VNR_BIND_FUNCTION(from, close_display, XCloseDisplay);
    VNR_BIND_FUNCTION(from, query_keymap, XQueryKeymap);
    VNR_BIND_FUNCTION(from, keysym_to_keycode, XKeysymToKeycode);
    VNR_BIND_FUNCTION(from, intern_atom, XInternAtom);
    VNR_BIND_FUNCTION(from, send_event, XSendEvent);
  }
};

}  // namespace

const XlibFunctions* LoadXlib() {
  static LoadedLibrary<XlibTable> library("libX11.so.6");
  std::string error;
  return library.Get(error);
}

}  // namespace platform
