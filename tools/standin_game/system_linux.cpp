// The stand-in game on Linux: its window with SDL2 and Dear ImGui, its settings under XDG.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl2.h>
#include <imgui_impl_sdlrenderer2.h>

#include <cstdlib>

#include "standin_game/system.h"

namespace fs = std::filesystem;

std::tm UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // gmtime_r fills the caller's own struct, where gmtime would hand back a pointer to a static
  // buffer shared by the whole process.
  gmtime_r(&now, &parts);
  return parts;
}

fs::path SettingsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // The XDG rules say a relative path here is to be ignored, so only a value starting with "/"
  // counts. An unset, empty or relative value falls through to HOME: with HOME=/home/u the result
  // is /home/u/.local/share/VantrelRecomp/settings.ini.
  if (data != nullptr && data[0] == '/') return fs::path(data) / "VantrelRecomp" / "settings.ini";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return fs::path(home) / ".local" / "share" / "VantrelRecomp" / "settings.ini";
}

bool CanShowWindow() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display) || (wayland != nullptr && *wayland);
}

void ShowWindow(const std::vector<std::string>& lines) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
  SDL_Window* window = SDL_CreateWindow("Halcrest: Vantrel", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 720, 360, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  // One test covers both failures, as a window that could not be made leaves the renderer null
  // too.
  if (renderer == nullptr) {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Without this Dear ImGui would save its window layout as imgui.ini in the working directory.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplSDL2_InitForSDLRenderer(window, renderer);
  ImGui_ImplSDLRenderer2_Init(renderer);

  for (bool running = true; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
    }
    // Both backends start their frame before ImGui::NewFrame, since they feed it the display size
    // and input it works from. The position and size set next apply to the window that Begin
    // opens, so they must come before it.
    ImGui_ImplSDLRenderer2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("game", nullptr, ImGuiWindowFlags_NoDecoration);
    for (const auto& line : lines) ImGui::TextUnformatted(line.c_str());
    ImGui::Spacing();
    ImGui::TextDisabled("Esc closes the game.");
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 12, 16, 20, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer2_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
  }
  // Torn down in reverse order of creation: the backends need the ImGui context, and the renderer
  // belongs to the window.
  ImGui_ImplSDLRenderer2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

