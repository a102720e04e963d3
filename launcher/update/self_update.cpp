/*
 * Takes a release record to a running setup: it fetches the setup into the temporary folder,
 * compares its SHA-256 with the published one and starts it. The checks that need no network come
 * first, then the digest, then the setup itself, so a release that cannot be verified fails before
 * the long transfer. Each step that fails returns false with a text in error, which RunDownloadJob
 * turns into a log event while the launcher stays open. The setup remains on disk after it starts;
 * RemoveLeftSetups is the separate cleanup for it.
 */
#include "update/self_update.h"

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "core/events.h"
#include "ops/image_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/release_asset.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "update/http_get.h"
#include "update/published_digest.h"

namespace core {
namespace {

constexpr auto kCloseDelay = std::chrono::milliseconds(600);

// The version comes from the release server and becomes part of a file name: only characters that
// cannot leave the temporary folder or change how the name reads are accepted.
bool UsableInFileName(std::string_view version) {
  // "0.2.0-beta+1" passes. "../x" is refused here for its first character, and "1/2" in the loop
  // for the slash.
  if (!version.empty() && version.front() == '.') return false;
  for (const char c : version) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      c == '.' || c == '-' || c == '_' || c == '+';
    if (!safe) return false;
  }
  return true;
}

// The digest to check the setup against: the one published with the setup asset, or the one read
// from the release's checksum asset.
bool PublishedDigest(const Release& release, const std::atomic<bool>& abandon, std::string& digest,
                     std::string& error) {
  // A digest carried by the release record needs no request, so it goes before the checksum asset.
  if (!release.setup_sha256.empty()) {
    digest = release.setup_sha256;
    return true;
  }
  std::string checksumFile;
  int status = 0;
  if (!HttpGet(release.setup_sha256_url, status, &checksumFile, nullptr, abandon, error,
               ProgressFn()))
    return false;
  // An empty result means that the answer does not have the form of a checksum file. Returning
  // false then keeps an empty digest from reaching the comparison in DownloadAndRunSetup.
  digest = DigestFromChecksumFile(checksumFile);
  if (!digest.empty()) return true;
  error = "the release publishes no SHA-256 digest for its setup";
  return false;
}

// The first element is the program itself. For "/g" with play set the result is setup, --update,
// --dir, /g, --play; with an empty installDir, play has no effect.
std::vector<std::wstring> SetupArguments(const std::wstring& setup, const std::wstring& installDir,
                                         bool play) {
  if (installDir.empty()) return {setup};  // the setup's own interactive mode
  std::vector<std::wstring> argv = {setup, L"--update", L"--dir", installDir};
  if (play) argv.push_back(L"--play");
  return argv;
}

}  // namespace

bool DownloadAndRunSetup(OperationContext& context, const Release& release,
                         const std::wstring& installDir, bool play, std::string& error) {
  if (release.setup_url.empty()) {
    error = "the release has no setup for " + std::string(platform::SystemName());
    return false;
  }
  if (!AcceptableUrl(release.setup_url, error)) return false;
  // Downloaded code runs only when it is what the release says it is.
  if (release.setup_sha256.empty() && release.setup_sha256_url.empty()) {
    error = "the release publishes no SHA-256 digest for its setup";
    return false;
  }
  if (!UsableInFileName(release.version)) {
    error = "the release's version cannot name a file";
    return false;
  }
  const std::wstring tempDir = platform::TempDir();
  if (tempDir.empty()) {
    error = "cannot write the download";
    return false;
  }
  // The name is appended without a separator, so this relies on tempDir ending in one.
  const std::wstring setup = tempDir + platform::Utf8ToWide(SetupFileName(release.version));

  // Progress is throttled by the last value sent in this context; the reset lets this download
  // report from the start again.
  ResetProgress(context);
  EmitStatus(context, "Downloading " + release.version, "info");
  std::string digest;
  if (!PublishedDigest(release, context.AbandonTransfers, digest, error)) return false;
  const ProgressFn progress = [&context](uint64_t received, uint64_t total) {
    // A total of 0 gives no percentage and must not become a divisor, so nothing is sent then.
    // With 50 of 200 bytes received, the event carries 25.0.
    if (total != 0)
      EmitProgress(context, static_cast<double>(received) * 100.0 / static_cast<double>(total));
  };
  int status = 0;
  if (!HttpGet(release.setup_url, status, nullptr, &setup, context.AbandonTransfers, error,
               progress))
    return false;
  // This compares text, so both sides must be written in the same letter case; the published
  // digest arrives in lower case. A file that fails is removed before the error is returned, so
  // that it does not stay behind under a setup's name.
  if (Sha256File(setup) != digest) {
    platform::RemoveFile(setup);
    error = "the downloaded setup does not match its published digest";
    return false;
  }

  platform::Process process;
  std::string spawnError;
  // The file must be executable before it can be spawned, hence the order. The caller gets one
  // text for both failures; spawnError is not passed on.
  if (!platform::MakeExecutable(setup) ||
      !platform::Spawn(SetupArguments(setup, installDir, play), {}, process, spawnError)) {
    error = "could not start the downloaded setup";
    return false;
  }
  return true;
}

void RemoveLeftSetups(const std::wstring& folder, const std::wstring& runningProgram) {
  std::vector<platform::DirEntry> entries;
  if (folder.empty() || !platform::ListDir(folder, entries)) return;
  for (const platform::DirEntry& entry : entries) {
    // Links and anything that is not a regular file are skipped even when the name fits.
    if (!entry.isRegular || entry.isLink || !IsSetupName(platform::WideToUtf8(entry.name)))
      continue;
    const std::wstring path = platform::JoinPath(folder, entry.name);
    // The result of the removal is ignored: a file that cannot be removed now is tried again by a
    // later call.
    if (!platform::IsSameFile(path, runningProgram)) platform::RemoveFile(path);
  }
}

void RunDownloadJob(OperationContext& context, const Release& release,
                    const std::wstring& installDir, const std::function<void()>& requestClose) {
  std::string error;
  if (!DownloadAndRunSetup(context, release, installDir, false, error)) {
    EmitLog(context, "Update download failed: " + error, "warn");
    return;
  }
  EmitLog(context, "Setup started: closing the launcher.", "success");
  // This blocks the calling thread, as the download before it does, so the job must run on a
  // thread that may wait.
  std::this_thread::sleep_for(kCloseDelay);
  requestClose();
}

}  // namespace core
