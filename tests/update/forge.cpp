/*
 * Runs a Python server as a child process and deals with it through files in a temporary folder
 * that both can reach. The constructor waits until the server has written its port there. After
 * that Put adds files for it to serve, and the log readers return what it has recorded so far.
 * Addresses are built from the port, so they are of use only once Running reports true.
 */
#include "update/forge.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/process.h"

namespace test {

Forge::Forge() {
  std::string error;
  const auto wide = [](const char* text) { return std::filesystem::path(text).wstring(); };
  if (!platform::Spawn({wide(VNR_PYTHON3), wide(VNR_FORGE_SERVER), folder_.wide()}, {}, process_,
                       error)) {
    ADD_FAILURE() << "cannot start the forge: " << error;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto port = ReadText(folder_.path() / "port")) {
      port_ = std::atoi(port->c_str());
      return;
    }
    int code = 0;
    // A zero timeout makes this a poll: a server that exits early ends the wait at once.
    if (platform::WaitProcess(process_, 0, code) == platform::WaitResult::Exited) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the forge did not start";
}

Forge::~Forge() {
  // Nothing was started, and kill with an id of 0 or below would signal whole groups of processes.
  if (process_.Id() <= 0) return;
  kill(static_cast<pid_t>(process_.Id()), SIGTERM);
  int code = 0;
  // The wait comes before folder_ is destroyed, so a server that stops in time no longer uses it.
  platform::WaitProcess(process_, 5000, code);
}

std::string Forge::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::string Forge::ProxyUrl() const {
  return "http://127.0.0.1:" + ReadText(folder_.path() / "proxy-port").value_or("0");
}

std::string Forge::ProxyLog() const { return ReadText(folder_.path() / "proxy.log").value_or(""); }

std::string Forge::CaFile() const { return (folder_.path() / "ca.pem").string(); }
std::string Forge::OtherCaFile() const { return (folder_.path() / "other-ca.pem").string(); }

void Forge::Put(const std::string& name, const std::string& bytes) const {
  WriteText(folder_.path() / "www" / name, bytes);
}

std::vector<std::string> Forge::Requests() const {
  std::vector<std::string> lines;
  std::istringstream log(ReadText(folder_.path() / "requests.log").value_or(""));
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

std::map<std::string, std::optional<std::string>> Forge::Environment() const {
  return {{"SSL_CERT_FILE", CaFile()}, {"https_proxy", std::nullopt},
          {"HTTPS_PROXY", std::nullopt}, {"http_proxy", std::nullopt},
          {"HTTP_PROXY", std::nullopt}, {"all_proxy", std::nullopt},
          {"ALL_PROXY", std::nullopt}};
}

std::string ForgePattern(size_t size) {
  std::string bytes(size, '\0');
  // 251 shares no factor with a block size such as 65536, so a lost or repeated block shifts the
  // pattern and shows.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace test
