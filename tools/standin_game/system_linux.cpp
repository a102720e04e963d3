// The stand-in game on Linux: its window with SDL3 and Dear ImGui, its settings under XDG.
#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cstdlib>

#include "standin_game/system.h"

namespace fs = std::filesystem;

std::tm UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // The reentrant call fills the local struct, where gmtime would hand back a buffer shared by the
  // whole process.
  gmtime_r(&now, &parts);
  return parts;
}

fs::path SettingsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts: an unset, empty or relative value such as "data" falls through
  // to HOME.
  if (data != nullptr && data[0] == '/') return fs::path(data) / "VantrelRecomp" / "settings.ini";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return fs::path(home) / ".local" / "share" / "VantrelRecomp" / "settings.ini";
}

bool CanShowWindow() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to the empty string counts as unset. Nothing is opened here, so ShowWindow can
  // still return without showing anything.
  return (display != nullptr && *display) || (wayland != nullptr && *wayland);
}

void ShowWindow(const std::vector<std::string>& lines) {
  if (!SDL_Init(SDL_INIT_VIDEO)) return;
  SDL_Window* window = SDL_CreateWindow("Halcrest: Vantrel", 720, 360, SDL_WINDOW_RESIZABLE);
  // A failed window leaves the renderer null too, so one check covers both failures.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, nullptr) : nullptr;
  if (renderer == nullptr) {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Keeps ImGui from writing its imgui.ini into the working directory.
  ImGui::GetIO().IniFilename = nullptr;
  // The loop below polls without waiting, so presenting on vertical sync is what paces it.
  SDL_SetRenderVSync(renderer, 1);
  ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
  ImGui_ImplSDLRenderer3_Init(renderer);

  for (bool running = true; running;) {
    SDL_Event event;
    // Drains the whole queue before drawing; after a quit event the current frame is still
    // finished.
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL3_ProcessEvent(&event);
      if (event.type == SDL_EVENT_QUIT) running = false;
      if (event.type == SDL_EVENT_KEY_DOWN && event.key.key == SDLK_ESCAPE) running = false;
    }
    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // Set every frame so that the panel follows a resized window.
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("game", nullptr, ImGuiWindowFlags_NoDecoration);
    // Unformatted, so a percent sign in a line is shown as it is.
    for (const auto& line : lines) ImGui::TextUnformatted(line.c_str());
    ImGui::Spacing();
    ImGui::TextDisabled("Esc closes the game.");
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 12, 16, 20, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
    SDL_RenderPresent(renderer);
  }
  // Teardown runs in reverse: the backends need the ImGui context and the renderer still alive.
  ImGui_ImplSDLRenderer3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

