// Handing pages and files to the desktop: the program search, xdg-open as the browser and the
// folder opener, and the file manager's ShowItems call over a private session bus.
#include "platform/desktop.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/loaded_library.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The file gets exactly read, write and execute for its owner; without the execute bit the program
// search would pass over it.
void WriteProgram(const fs::path& path, const std::string& script) {
  test::WriteText(path, script);
  fs::permissions(path, fs::perms::owner_all);
}

// Waits for a file that a detached child writes.
std::string AwaitText(const fs::path& path) {
  // The writer is detached, so there is no exit to wait for. A last newline marks the one-line
  // output as complete, where an empty file only means the shell has opened it. After 200 tries 25
  // ms apart, about five seconds, the text returned matches no expected output, so the comparison
  // fails and shows it.
  for (int i = 0; i < 200; ++i) {
    if (const auto text = test::ReadText(path); text && !text->empty() && text->back() == '\n')
      return *text;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return "(nothing written)";
}

// A bin folder with a stand-in xdg-open that writes its arguments, one per line, to opened.txt.
class Desktop : public ::testing::Test {
 protected:
  test::TempFolder root;
  fs::path bin = root.path() / "bin";
  fs::path opened = root.path() / "opened.txt";

  void SetUp() override {
    // Quoting "$@" keeps an argument with spaces on one line, so the line count shows how many
    // arguments arrived.
    WriteProgram(bin / "xdg-open",
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                     opened.string() + "'\n");
  }
};

TEST_F(Desktop, FindsOnlyRunnableProgramsOnTheSearchPath) {
  test::WriteText(bin / "notes", "not a program");
  fs::create_directories(bin / "folder");
  // Two empty entries and a folder without the program come before bin, so the search has to carry
  // on past them.
  test::ScopedEnv env{{"PATH", "::" + (root.path() / "empty").string() + ":" + bin.string()}};
  EXPECT_EQ(FindProgram(L"xdg-open"), Utf8ToWide((bin / "xdg-open").string()));
  EXPECT_EQ(FindProgram(L"notes"), L"");
  EXPECT_EQ(FindProgram(L"folder"), L"");
  EXPECT_EQ(FindProgram(L"bin/xdg-open"), L"");  // a name, never a path
  EXPECT_EQ(FindProgram(L"no-such-program"), L"");
}

TEST_F(Desktop, OpensAPageWithXdgOpen) {
  test::ScopedEnv env{{"PATH", bin.string()}};
  // The space, ? and & would split or cut the address if a shell read it; one unchanged line shows
  // it went over as a single argument.
  ASSERT_TRUE(OpenUrl("https://example.org/a b?c=d&e"));
  EXPECT_EQ(AwaitText(opened), "https://example.org/a b?c=d&e\n");

  test::ScopedEnv none{{"PATH", (root.path() / "empty").string()}};
  EXPECT_FALSE(OpenUrl("https://example.org/"));
}

TEST_F(Desktop, WithoutASessionBusTheFolderOpens) {
  // With no address set, libdbus can still look for a socket named bus in XDG_RUNTIME_DIR.
  // Pointing that at the test's folder, which has none, keeps the real desktop session out.
  test::ScopedEnv env{{"PATH", bin.string()},
                      {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                      {"XDG_RUNTIME_DIR", root.path().string()}};
  ASSERT_TRUE(ShowInFileManager(Utf8ToWide((root.path() / "game dir/vantrel.log").string())));
  EXPECT_EQ(AwaitText(opened), (root.path() / "game dir").string() + "\n");
}

// A file manager on a private bus that takes the freedesktop name and records what it is asked
// to show.
class FakeFileManager {
 public:
  // A private connection can be closed here without touching one shared elsewhere in the process.
  // It must be registered before it can ask for a name, and without queueing a name already taken
  // leaves named_ false and no thread started.
  explicit FakeFileManager(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    bus_ = dbus_connection_open_private(address.c_str(), &error);
    if (bus_ != nullptr && dbus_bus_register(bus_, &error)) {
      named_ = dbus_bus_request_name(bus_, "org.freedesktop.FileManager1",
                                     DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
               DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    dbus_error_free(&error);
    if (named_) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeFileManager() {
    // The thread uses bus_ until it is joined, so the close comes after. libdbus requires a
    // private connection to be closed before its last reference goes.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_ != nullptr) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
    }
  }
  bool named() const { return named_; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void Serve() {
    // The 50 ms limit bounds how long a quiet bus can delay noticing stop_; a lost connection ends
    // the loop too.
    while (!stop_ && dbus_connection_read_write(bus_, 50)) {
      while (DBusMessage* message = dbus_connection_pop_message(bus_)) {
        if (dbus_message_is_method_call(message, "org.freedesktop.FileManager1", "ShowItems"))
          Answer(message);
        dbus_message_unref(message);
      }
    }
  }
  void Answer(DBusMessage* call) {
    DBusError error;
    dbus_error_init(&error);
    char** items = nullptr;
    int count = 0;
    const char* startupId = nullptr;
    // The array is allocated for the caller and freed below, while startupId points into the
    // message and must not be freed.
    if (dbus_message_get_args(call, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &items, &count,
                              DBUS_TYPE_STRING, &startupId, DBUS_TYPE_INVALID)) {
      std::lock_guard lock(mutex_);
      for (int i = 0; i < count; ++i) shown_.push_back(items[i]);
      dbus_free_string_array(items);
    }
    dbus_error_free(&error);
    DBusMessage* reply = dbus_message_new_method_return(call);
    // The reply leaves only after the items are recorded, so a caller that has waited for it finds
    // them in shown().
    dbus_connection_send(bus_, reply, nullptr);
    dbus_connection_flush(bus_);
    dbus_message_unref(reply);
  }

  DBusConnection* bus_ = nullptr;
  bool named_ = false;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> shown_;
  std::thread thread_;
};

// A session bus of its own (dbus-daemon) listening in `folder`, ended with the object.
class SessionBus {
 public:
  explicit SessionBus(const fs::path& folder)
      : socket_(folder / "bus"), address_("unix:path=" + socket_.string()) {
    const std::wstring daemon = FindProgram(L"dbus-daemon");
    std::string error;
    // An early return leaves running_ false, and the destructor then has no process to end.
    // Without forking, the daemon stays the very process that daemon_ refers to.
    if (daemon.empty() ||
        !Spawn({daemon, L"--session", L"--nofork", L"--nopidfile",
                Utf8ToWide("--address=" + address_)},
               {L"", false, true}, daemon_, error))
      return;
    running_ = true;
    // A started daemon does not listen at once; its socket appearing is the sign that clients can
    // connect.
    for (int i = 0; i < 200 && !fs::exists(socket_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ~SessionBus() {
    if (!running_) return;
    EndProcess(daemon_);
    int code = 0;
    WaitProcess(daemon_, 10000, code);
  }
  // A copy would end the same daemon a second time.
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool running() const { return running_ && fs::exists(socket_); }
  const std::string& address() const { return address_; }

 private:
  // Declared before address_, which is built from it.
  fs::path socket_;
  std::string address_;
  Process daemon_;
  bool running_ = false;
};

TEST_F(Desktop, TheFileManagerShowsTheFileSelected) {
  SessionBus bus(root.path());
  ASSERT_TRUE(bus.running()) << "dbus-daemon is needed (scripts/bootstrap installs it)";
  {
    FakeFileManager fileManager(bus.address());
    ASSERT_TRUE(fileManager.named());
    test::ScopedEnv env{{"PATH", bin.string()}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    ASSERT_TRUE(ShowInFileManager(Utf8ToWide((root.path() / "my game,1/vantrel.log").string())));
    // The path arrives as a URI: "my game,1" becomes "my%20game%2C1", while the slashes stay.
    EXPECT_EQ(fileManager.shown(),
              std::vector<std::string>{"file://" + root.path().string() + "/my%20game%2C1/vantrel.log"});
  }
  EXPECT_FALSE(fs::exists(opened)) << "the folder was opened as well";
}

// A machine without libdbus: the file manager that listens is never asked, the folder opens. The
// library is opened once per process, so the case runs in a child of its own.
TEST_F(Desktop, WithoutLibdbusTheFolderOpensThoughAFileManagerListens) {
  const auto folderOpensAlone = [this] {
    SessionBus bus(root.path());
    FakeFileManager fileManager(bus.address());
    // Must come before the first ShowInFileManager of this process, since a library already opened
    // would stay in use.
    SubstituteLibraryForTests("libdbus-1.so.3", "libvnr-absent.so.0");
    test::ScopedEnv env{{"PATH", bin.string()}, {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    // The order matters: a manager that never got its name would make an empty shown()
    // meaningless, and shown() is read only once the folder is known to have opened.
    return fileManager.named() &&
           ShowInFileManager(Utf8ToWide((root.path() / "game/vantrel.log").string())) &&
           AwaitText(opened) == (root.path() / "game").string() + "\n" &&
           fileManager.shown().empty();
  };
  // This style runs the test program afresh for the child instead of only forking, so no library
  // opened by an earlier test is carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool alone = folderOpensAlone();
        fs::remove_all(root.path());  // a child that exits never tears its fixture down
        std::exit(alone ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
