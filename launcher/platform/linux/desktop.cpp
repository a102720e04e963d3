// The browser and the folder go to xdg-open; showing a file selected goes over the session bus to
// the freedesktop file-manager interface, which every common file manager offers.
#include "platform/desktop.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/loaded_library.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {
namespace {

// libdbus is opened the first time a file is to be shown: nothing else speaks to the bus.
struct DbusFunctions {
  decltype(&dbus_error_init) error_init;
  decltype(&dbus_error_free) error_free;
  decltype(&dbus_connection_open_private) connection_open_private;
  decltype(&dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect;
  decltype(&dbus_connection_send_with_reply_and_block) connection_send_with_reply_and_block;
  decltype(&dbus_connection_close) connection_close;
  decltype(&dbus_connection_unref) connection_unref;
  decltype(&dbus_bus_register) bus_register;
  decltype(&dbus_message_new_method_call) message_new_method_call;
  decltype(&dbus_message_append_args) message_append_args;
  decltype(&dbus_message_get_type) message_get_type;
  decltype(&dbus_message_unref) message_unref;

  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, error_init, dbus_error_init);
    VNR_BIND_FUNCTION(from, error_free, dbus_error_free);
    VNR_BIND_FUNCTION(from, connection_open_private, dbus_connection_open_private);
    VNR_BIND_FUNCTION(from, connection_set_exit_on_disconnect,
                      dbus_connection_set_exit_on_disconnect);
    VNR_BIND_FUNCTION(from, connection_send_with_reply_and_block,
                      dbus_connection_send_with_reply_and_block);
    VNR_BIND_FUNCTION(from, connection_close, dbus_connection_close);
    VNR_BIND_FUNCTION(from, connection_unref, dbus_connection_unref);
    VNR_BIND_FUNCTION(from, bus_register, dbus_bus_register);
    VNR_BIND_FUNCTION(from, message_new_method_call, dbus_message_new_method_call);
    VNR_BIND_FUNCTION(from, message_append_args, dbus_message_append_args);
    VNR_BIND_FUNCTION(from, message_get_type, dbus_message_get_type);
    VNR_BIND_FUNCTION(from, message_unref, dbus_message_unref);
  }
};

const DbusFunctions* LoadDbus() {
  static LoadedLibrary<DbusFunctions> library("libdbus-1.so.3");
  std::string error;
  return library.Get(error);
}

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr int kBusTimeoutMs = 5000;

bool SpawnXdgOpen(const std::wstring& target) {
  const std::wstring program = FindProgram(L"xdg-open");
  if (program.empty()) return false;
  SpawnOptions options;
  options.detached = true;
  options.quiet = true;
  Process process;
  std::string error;
  if (!Spawn({program, target}, options, process, error)) return false;
  Disown(process);
  return true;
}

// A file URI with every byte beyond the unreserved ones percent-encoded, so that it is plain
// ASCII (the bus accepts only valid UTF-8) and nothing in the path can change its meaning.
std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::strchr("/-._~", c) != nullptr;
    if (plain && c != 0) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The running session's bus. Without one nothing is started: libdbus would otherwise launch a
// bus of its own for the X display, which would outlive us.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string socket = std::string(runtime) + "/bus";
    if (PathExists(Utf8ToWide(socket))) return "unix:path=" + socket;
  }
  return {};
}

bool ShowItemOverSessionBus(const std::string& uri) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return false;
  // Without libdbus the bus is out of reach, as without a bus.
  const DbusFunctions* dbus = LoadDbus();
  if (dbus == nullptr) return false;
  DBusError error;
  dbus->error_init(&error);
  DBusConnection* bus = dbus->connection_open_private(address.c_str(), &error);
  bool shown = false;
  if (bus != nullptr) {
    dbus->connection_set_exit_on_disconnect(bus, FALSE);
    DBusMessage* call = dbus->bus_register(bus, &error)
                            ? dbus->message_new_method_call(kFileManagerName, kFileManagerPath,
                                                            kFileManagerName, "ShowItems")
                            : nullptr;
    if (call != nullptr) {
      const char* item = uri.c_str();
      const char** items = &item;
      const char* startupId = "";
      if (dbus->message_append_args(call, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &items, 1,
                                    DBUS_TYPE_STRING, &startupId, DBUS_TYPE_INVALID)) {
        DBusMessage* reply =
            dbus->connection_send_with_reply_and_block(bus, call, kBusTimeoutMs, &error);
        if (reply != nullptr) {
          shown = dbus->message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
          dbus->message_unref(reply);
        }
      }
      dbus->message_unref(call);
    }
    dbus->connection_close(bus);
    dbus->connection_unref(bus);
  }
  dbus->error_free(&error);
  return shown;
}

}  // namespace

bool OpenUrl(const std::string& url) { return SpawnXdgOpen(Utf8ToWide(url)); }

bool ShowInFileManager(const std::wstring& path) {
  if (ShowItemOverSessionBus(FileUri(PathToUtf8(path)))) return true;
  const std::wstring folder = ParentPath(path);
  return SpawnXdgOpen(folder.empty() ? std::wstring(L".") : folder);
}

}  // namespace platform
