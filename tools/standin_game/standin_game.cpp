// vnr-standin-game: stands in for the recompiled game, carried by the launcher and written into
// installs as "vantrel.exe". It honours the contacts the launcher relies on: started in the install
// folder, it writes "vantrel.log" there anew, reads the per-user settings file, checks the game
// image against the build's digest, and then shows what it found in a small window until Esc or
// close. Without a display it exits once the log is written. What differs between systems (the
// window, where the settings live) is in the system_*.cpp file that the build picks.
//
// VNR_GAME_STAY_SECONDS=N keeps it running N seconds without a window, so that tests can hold a
// running game (its executable busy) for as long as they need.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sha256.h"
#include "standin_game/system.h"

#ifndef VNR_EXPECTED_IMAGE_DIGEST
#error "VNR_EXPECTED_IMAGE_DIGEST must name the digest of the game image"
#endif

namespace {

namespace fs = std::filesystem;

std::string NowUtc() {
  const std::tm parts = UtcNow();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// The path as UTF-8 text on every system: the narrow form would be the ANSI code page on Windows,
// where a folder named outside it cannot be written at all.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// An empty text when the file cannot be read.
std::string Sha256Hex(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  platform::Sha256 hash;
  if (!hash.Ok()) return {};
  std::vector<char> block(1 << 20);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    hash.Update(block.data(), static_cast<size_t>(in.gcount()));
  const std::array<uint8_t, 32> digest = hash.Finish();
  const size_t length = digest.size();
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < length; ++i) {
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

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Every "section.key=value" the settings file holds, in file order.
std::vector<std::string> SettingsLines() {
  const fs::path path = SettingsPath();
  std::ifstream in(path);
  if (!in) return {"settings: none (" + Utf8(path) + ")"};
  std::vector<std::string> lines = {"settings: " + Utf8(path)};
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
  lines.push_back("folder: " + Utf8(fs::current_path(error)));
  lines.push_back(ImageLine());
  for (auto& line : SettingsLines()) lines.push_back(std::move(line));
  return lines;
}

void WriteLog(const std::vector<std::string>& lines) {
  std::ofstream log("vantrel.log", std::ios::trunc);
  for (const auto& line : lines) log << line << '\n';
}

}  // namespace

int main() {
  const std::vector<std::string> lines = ReportLines();
  WriteLog(lines);
  if (const char* stay = std::getenv("VNR_GAME_STAY_SECONDS")) {
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(stay)));
    return 0;
  }
  if (CanShowWindow()) ShowWindow(lines);
  return 0;
}
