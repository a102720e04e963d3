// SDL3 as third_party/sdl3 builds it: the system's window and sound libraries are opened at run
// time by the subsystem that needs them, so a process that links SDL but opens no window and plays
// no sound never maps them.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/mapped_libraries.h"

namespace {

using test::IsMapped;

// What SDL loads for a window or a sound on Linux.
constexpr const char* kLoadedOnDemand[] = {
    "libX11.so",       "libXext.so",      "libXi.so",        "libXrandr.so", "libxkbcommon.so",
    "libwayland-client.so", "libdecor-0.so", "libpulse.so", "libasound.so",
};

class Sdl3Loading : public ::testing::Test {
 protected:
  void TearDown() override { SDL_Quit(); }
};

TEST_F(Sdl3Loading, GamepadsAloneMapNoWindowOrSoundLibrary) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
  for (const char* library : kLoadedOnDemand) EXPECT_FALSE(IsMapped(library)) << library;
}

TEST_F(Sdl3Loading, AnX11WindowLoadsX11WhenItOpens) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  ASSERT_FALSE(IsMapped("libX11.so"));
  ASSERT_TRUE(SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11"));
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("sdl3 loading", 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  EXPECT_TRUE(IsMapped("libX11.so"));
  SDL_DestroyWindow(window);
}

}  // namespace
