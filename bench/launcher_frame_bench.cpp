// The launcher's frame cost: start-up to the first presented frame, and the time to build one
// home-screen frame over 1,000 frames without vertical sync (median and 99th percentile). The
// reference, measured in the same run on the same window, is ImGui's own demo window: a frame of
// an ordinary ImGui program. Needs an X display (xvfb-run works).
#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_sdl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "screens/frame.h"
#include "shell/fonts_theme.h"
#include "shell/launcher_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  double median;
  double p99;
};

Stats Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// One frame: ImGui's frame start, the drawing, the draw data (timed), then the GPU part.
double Frame(SDL_Window* window, const std::function<void()>& draw) {
  const auto start = Clock::now();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL3_NewFrame();
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  const double built = Ms(Clock::now() - start);
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.01f, 0.02f, 0.04f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(window);
  return built;
}

std::vector<double> Frames(SDL_Window* window, int count, const std::function<void()>& draw) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) ImGui_ImplSDL3_ProcessEvent(&event);
    times.push_back(Frame(window, draw));
  }
  return times;
}

}  // namespace

int main() {
  const auto start = Clock::now();
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window =
      SDL_CreateWindow("bench", 1040, 660, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (window == nullptr || context == nullptr) {
    std::fprintf(stderr, "no OpenGL 3 context\n");
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplSDL3_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 130");
  const auto contextReady = Clock::now();

  // Start-up after the context: fonts and theme built and uploaded, and the first frame; the
  // reference builds ImGui's default font and draws a first demo frame. A frame before both
  // compiles the renderer's shaders, which neither is charged for.
  Frame(window, [] { ImGui::ShowDemoWindow(); });
  auto firstStart = Clock::now();
  ImGui::GetIO().Fonts->Clear();
  ImGui::GetIO().Fonts->AddFontDefault();
  Frame(window, [] { ImGui::ShowDemoWindow(); });
  const double referenceFirst = Ms(Clock::now() - firstStart);

  firstStart = Clock::now();
  ui::BuildFonts();
  ui::ApplyTheme();
  ui::AddConsoleLine("benchmark", ui::ColGreen);
  ui::State.release_checked = 1;
  Frame(window, ui::DrawFrame);
  const double launcherFirst = Ms(Clock::now() - firstStart);

  const int kFrames = 1000;
  const Stats launcher = Summarise(Frames(window, kFrames, ui::DrawFrame));
  ImGui::GetStyle() = ImGuiStyle();
  ImGui::GetIO().FontDefault = nullptr;
  const Stats reference = Summarise(Frames(window, kFrames, [] { ImGui::ShowDemoWindow(); }));

  std::printf("SDL, window, OpenGL context and ImGui: %.1f ms (common to both)\n",
              Ms(contextReady - start));
  std::printf("fonts, theme and first frame: launcher %.1f ms, ImGui demo %.1f ms, ratio %.2f\n",
              launcherFirst, referenceFirst, launcherFirst / referenceFirst);
  std::printf("frame build over %d frames: launcher median %.3f ms p99 %.3f ms; "
              "ImGui demo median %.3f ms p99 %.3f ms; ratio of medians %.2f\n",
              kFrames, launcher.median, launcher.p99, reference.median, reference.p99,
              launcher.median / reference.median);

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DestroyContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
