// Libraries opened when their work first needs them: one load for every thread, failures as
// results, and each function that needs one mapping it only when it runs and answering as without
// its service when it is missing. What a process has mapped cannot be undone, so each case that
// looks at it runs in a fresh child (a death test that exits with its verdict).
#include "platform/posix/loaded_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/fonts.h"
#include "platform/http.h"
#include "platform/keyboard.h"
#include "support/mapped_libraries.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

constexpr const char* kAbsentLibrary = "libvnr-absent.so.0";

struct ZlibFunctions {
  decltype(&zlibVersion) version;
  decltype(&crc32) crc;

  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, version, zlibVersion);
    VNR_BIND_FUNCTION(from, crc, crc32);
  }
};

struct ZlibWithAFunctionItLacks : ZlibFunctions {
  void (*absent)() = nullptr;

  void Bind(SymbolBinder& from) {
    ZlibFunctions::Bind(from);
    from.Bind(absent, "vnr_no_such_function");
  }
};

struct RefusingToStart : ZlibFunctions {
  bool Start(std::string& error) {
    error = "zlib refused";
    return false;
  }
};

std::atomic<int> Starts{0};
struct CountingStarts : ZlibFunctions {
  bool Start(std::string&) {
    ++Starts;
    // Long enough for every other thread to arrive while the first one is still starting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }
};

TEST(LoadedLibrary, ResolvesTheTableOrSaysWhyNot) {
  std::string error;
  LoadedLibrary<ZlibFunctions> zlib("libz.so.1");
  const ZlibFunctions* functions = zlib.Get(error);
  ASSERT_NE(functions, nullptr) << error;
  EXPECT_STREQ(functions->version(), ZLIB_VERSION);
  EXPECT_EQ(functions->crc(0, reinterpret_cast<const Bytef*>("abc"), 3), 0x352441c2u);

  struct Case {
    std::function<const void*(std::string&)> get;
    std::string error;
  } cases[] = {
      {[](std::string& e) { return LoadedLibrary<ZlibFunctions>(kAbsentLibrary).Get(e); },
       "cannot load libvnr-absent.so.0"},
      {[](std::string& e) { return LoadedLibrary<ZlibWithAFunctionItLacks>("libz.so.1").Get(e); },
       "libz.so.1 has no vnr_no_such_function"},
      {[](std::string& e) { return LoadedLibrary<RefusingToStart>("libz.so.1").Get(e); },
       "zlib refused"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(c.get(error), nullptr) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(LoadedLibrary, AFailedLoadGivesTheSameAnswerEveryTime) {
  LoadedLibrary<RefusingToStart> zlib("libz.so.1");
  std::string first, second;
  EXPECT_EQ(zlib.Get(first), nullptr);
  EXPECT_EQ(zlib.Get(second), nullptr);
  EXPECT_EQ(first, "zlib refused");
  EXPECT_EQ(second, first);
}

TEST(LoadedLibrary, ThreadsArrivingTogetherShareOneStart) {
  LoadedLibrary<CountingStarts> zlib("libz.so.1");
  constexpr int kThreads = 8;
  std::vector<const CountingStarts*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      std::string error;
      seen[i] = zlib.Get(error);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Starts.load(), 1);
  for (const CountingStarts* table : seen) {
    EXPECT_NE(table, nullptr);
    EXPECT_EQ(table, seen.front());
  }
}

using test::IsMapped;

HttpsOutcome GetFromNowhere() {
  HttpsRequest request;
  request.url = "https://127.0.0.1:9/";  // loopback's discard port: nothing listens
  request.timeouts = {2000, 2000, 2000, 2000};
  return HttpsGet(request, [](int, std::string_view) { return true; },
                  [](const char*, size_t) { return true; });
}

// Each library with the work that needs it. A display that cannot exist makes the Shift key ask
// libX11 without waiting for a server.
struct LibraryAndWork {
  const char* soname;
  const char* stem;
  std::function<void()> work;
};
const LibraryAndWork kLibrariesAndWork[] = {
    {"libcurl.so.4", "libcurl.so", [] { GetFromNowhere(); }},
    {"libfontconfig.so.1", "libfontconfig.so", [] { FindFontFile("DejaVu Sans", false); }},
    {"libX11.so.6", "libX11.so", [] {
       test::ScopedEnv env{{"DISPLAY", ":vnr-no-display"}};
       IsShiftHeld();
     }},
};

TEST(OpenedWhenNeeded, EachLibraryIsMappedByTheFirstWorkThatNeedsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : kLibrariesAndWork) {
    EXPECT_EXIT(
        {
          const bool before = IsMapped(c.stem);
          c.work();
          std::exit(!before && IsMapped(c.stem) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.soname;
  }
}

// Without its library each function answers as it does when its service is out of reach: no
// connection, no such font, the key not held. (The file manager's case is in desktop_test.cpp,
// with a bus that would answer.)
TEST(OpenedWhenNeeded, WithoutItsLibraryTheWorkAnswersAsWithoutItsService) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* soname;
    std::function<bool()> answersAsUnavailable;
  } cases[] = {
      {"libcurl.so.4",
       [] { return GetFromNowhere() == HttpsOutcome::NoResponse && !IsMapped("libcurl.so"); }},
      {"libfontconfig.so.1",
       [] { return FindFontFile("DejaVu Sans", false).empty() && !IsMapped("libfontconfig.so"); }},
      {"libX11.so.6",
       [] {
         test::ScopedEnv env{{"DISPLAY", ":vnr-no-display"}};
         return !IsShiftHeld() && !IsMapped("libX11.so");
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          SubstituteLibraryForTests(c.soname, kAbsentLibrary);
          std::exit(c.answersAsUnavailable() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.soname;
  }
}

}  // namespace
}  // namespace platform
