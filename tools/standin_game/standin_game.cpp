// vnr-standin-game: stands in for the recompiled game, carried by the launcher and written into
// installs as "vantrel.exe". It honours the contacts the launcher relies on: started in the install
// folder, it writes "vantrel.log" there anew, reads the per-user settings file, checks the game
// image against the build's digest, and then shows what it found in a small window until Esc or
// close. Without a display it exits once the log is written.
//
// VNR_GAME_STAY_SECONDS=N keeps it running N seconds without a window, so that tests can hold a
// running game (its executable busy) for as long as they need.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl2.h>
#include <imgui_impl_sdlrenderer2.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef VNR_EXPECTED_IMAGE_DIGEST
#error "VNR_EXPECTED_IMAGE_DIGEST must name the digest of the game image"
#endif

namespace {

namespace fs = std::filesystem;

std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// An empty text when the file cannot be read.
std::string Sha256Hex(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  std::vector<char> block(1 << 20);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    EVP_DigestUpdate(context, block.data(), static_cast<size_t>(in.gcount()));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string ImageLine() {
  const fs::path image = fs::path("game") / "default.img";
  if (!fs::exists(image)) return "game image: missing";
  return Sha256Hex(image) == VNR_EXPECTED_IMAGE_DIGEST ? "game image: present, digest matches"
                                                        : "game image: present, digest differs";
}

// The per-user data folder, as the launcher finds it.
fs::path SettingsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return fs::path(data) / "VantrelRecomp" / "settings.ini";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return fs::path(home) / ".local" / "share" / "VantrelRecomp" / "settings.ini";
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Every "section.key=value" the settings file holds, in file order.
std::vector<std::string> SettingsLines() {
  const fs::path path = SettingsPath();
  std::ifstream in(path);
  if (!in) return {"settings: none (" + path.string() + ")"};
  std::vector<std::string> lines = {"settings: " + path.string()};
  std::string section, line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    lines.push_back("  " + section + "." + Trim(line.substr(0, equals)) + " = " +
                    Trim(line.substr(equals + 1)));
  }
  return lines;
}

std::vector<std::string> ReportLines() {
  std::vector<std::string> lines = {"Vantrel Recomp stand-in game", "started: " + NowUtc()};
  std::error_code error;
  lines.push_back("folder: " + fs::current_path(error).string());
  lines.push_back(ImageLine());
  for (auto& line : SettingsLines()) lines.push_back(std::move(line));
  return lines;
}

void WriteLog(const std::vector<std::string>& lines) {
  std::ofstream log("vantrel.log", std::ios::trunc);
  for (const auto& line : lines) log << line << '\n';
}

void ShowWindow(const std::vector<std::string>& lines) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
  SDL_Window* window = SDL_CreateWindow("Halcrest: Vantrel", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 720, 360, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (renderer == nullptr) {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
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
  ImGui_ImplSDLRenderer2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace

int main() {
  const std::vector<std::string> lines = ReportLines();
  WriteLog(lines);
  if (const char* stay = std::getenv("VNR_GAME_STAY_SECONDS")) {
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(stay)));
    return 0;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display != nullptr && *display) || (wayland != nullptr && *wayland)) ShowWindow(lines);
  return 0;
}
