// The latest published release, as the release server describes it.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace core {

struct Release {
  bool ok = false;          // the server answered: a release (200) or none (404)
  bool newer = false;       // the release's version is greater than this build's
  bool no_release = false;  // 404: nothing is published yet
  std::string version;      // "tag_name" without one leading "v" or "V"
  std::string name;
  std::string notes;
  std::string setup_url;    // this system's setup asset's address; empty when there is none
  std::string error;
  // What the setup is checked against before it runs: the SHA-256 that the release publishes
  // with the setup asset (64 lower-case hexadecimal digits), or else the address of a companion
  // asset named like the setup followed by ".sha256". Both empty: the setup cannot be verified.
  std::string setup_sha256;
  std::string setup_sha256_url;
};

// The name of this system's setup for a version: "VantrelRecomp-Setup-0.1.2.exe" on Windows,
// "VantrelRecomp-Setup-0.1.2-linux-x86_64" on Linux. The release check takes the first asset
// named "VantrelRecomp-Setup" + anything + this system's ending.
std::string SetupFileName(const std::string& version);

// True for a name of this system's setup: "VantrelRecomp-Setup", anything, this system's ending.
bool IsSetupName(std::string_view name);

// VNR_UPDATE_API when it is set and not empty, else the built-in endpoint on the release server
// that this build was configured with.
std::string ReleaseEndpoint();

// Blocking; one request.
Release FetchLatestRelease(const std::atomic<bool>& abandon);
// The record for the server's answer to that request (status 200): what FetchLatestRelease
// returns once the answer has arrived.
Release ReadReleaseAnswer(const std::string& body);
// -1, 0 or 1. Runs of digits compare as numbers, "." separates them, one leading "v" or "V" is
// skipped, and a side ends at any other character: 0.1.10 > 0.1.9, 1.2 == 1.2.0, 0.2.0-beta ==
// 0.2.0.
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace core
