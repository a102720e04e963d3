#include "update/release_check.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "core/locations.h"
#include "platform/release_asset.h"
#include "update/http_get.h"
#include "update/published_digest.h"

namespace core {
namespace {

constexpr std::string_view kSetupPrefix = "VantrelRecomp-Setup";
constexpr std::string_view kDigestSuffix = ".sha256";
constexpr std::string_view kNameKey = "\"name\"";
// The latest-release request of the forge's web API; the host is a build setting.
constexpr const char* kReleasePath = "/api/v1/repos/kelderwick/Project-Vantrel-360/releases/latest";

// The index just past the object that opens at text[open], or npos when it never closes.
size_t ObjectEnd(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {  // skip the string, escapes included
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

struct Span {
  size_t begin;
  size_t end;
};

// The objects of the "assets" array, each as its span in the text. The walk stops at anything
// that is not an object, so a malformed array yields the objects before the fault.
std::vector<Span> AssetObjects(std::string_view json, size_t assetsKey) {
  std::vector<Span> objects;
  size_t i = json.find_first_not_of(" \t\r\n", assetsKey + 8);
  if (i == std::string_view::npos || json[i] != ':') return objects;
  i = json.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string_view::npos || json[i] != '[') return objects;
  for (++i;;) {
    i = json.find_first_not_of(" \t\r\n,", i);
    if (i == std::string_view::npos || json[i] != '{') return objects;
    const size_t end = ObjectEnd(json, i);
    if (end == std::string_view::npos) return objects;
    objects.push_back({i, end});
    i = end;
  }
}

// The published digest of the setup whose "name" key sits at nameKey: the asset's own "digest"
// field, else the address of a companion asset named like the setup followed by ".sha256".
void FindSetupDigest(std::string_view json, size_t assetsKey, size_t nameKey,
                     const std::string& setupName, Release& release) {
  const std::vector<Span> assets = AssetObjects(json, assetsKey);
  for (const Span& asset : assets) {
    if (nameKey < asset.begin || nameKey >= asset.end) continue;
    const std::string_view object = json.substr(asset.begin, asset.end - asset.begin);
    release.setup_sha256 = DigestFromAssetField(JsonGetString(object, "digest"));
    break;
  }
  if (!release.setup_sha256.empty()) return;
  const std::string companion = setupName + std::string(kDigestSuffix);
  for (const Span& asset : assets) {
    const std::string_view object = json.substr(asset.begin, asset.end - asset.begin);
    if (JsonGetString(object, "name") != companion) continue;
    release.setup_sha256_url = JsonGetString(object, "browser_download_url");
    return;
  }
}

// The first asset whose name is the setup's; a text search, so only the bytes matter.
void FindSetupAsset(const std::string& json, Release& release) {
  if (json.size() < 8) return;
  const size_t assetsKey = json.find("\"assets\"");
  if (assetsKey == std::string::npos) return;
  for (size_t at = assetsKey; json.size() - at >= kNameKey.size();) {
    const size_t nameKey = json.find(kNameKey, at);
    if (nameKey == std::string::npos) return;
    const std::string name = JsonGetString(json, "name", nameKey);
    if (IsSetupName(name)) {
      release.setup_url = JsonGetString(json, "browser_download_url", nameKey + kNameKey.size());
      FindSetupDigest(json, assetsKey, nameKey, name, release);
      return;
    }
    at = nameKey + kNameKey.size();
  }
}

// One run of digits as an unsigned 32-bit number (wrapping), then past a "." or, at any other
// character, the end of that side.
struct VersionReader {
  std::string_view text;
  size_t pos = 0;
  bool finished = false;

  explicit VersionReader(std::string_view version) : text(version) {
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  }
  bool HasMore() const { return !finished && pos < text.size(); }
  uint32_t Next() {
    uint32_t value = 0;
    if (!HasMore()) return value;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10u + static_cast<uint32_t>(text[pos++] - '0');
    if (pos < text.size()) {
      if (text[pos] == '.') ++pos;
      else finished = true;
    }
    return value;
  }
};

// Texts that become a file name, a command line or an output line must be what they look like.
// A server that puts a line break or a NUL into a version or an address sends no usable release.
bool RefuseUnusableTexts(Release& release) {
  const char* error = nullptr;
  if (HasControlCharacters(release.version)) error = "the forge sent an unusable version";
  else if (HasControlCharacters(release.setup_url) || HasControlCharacters(release.setup_sha256_url))
    error = "the forge sent an unusable address";
  if (error == nullptr) return false;
  release = Release();
  release.error = error;
  return true;
}

}  // namespace

bool IsSetupName(std::string_view name) {
  const std::string_view suffix = platform::SetupNameSuffix();
  return name.size() >= kSetupPrefix.size() + suffix.size() &&
         name.substr(0, kSetupPrefix.size()) == kSetupPrefix &&
         name.substr(name.size() - suffix.size()) == suffix;
}

std::string SetupFileName(const std::string& version) {
  return std::string(kSetupPrefix) + "-" + version + std::string(platform::SetupNameSuffix());
}

std::string ReleaseEndpoint() {
  const char* configured = std::getenv("VNR_UPDATE_API");
  if (configured != nullptr && *configured != '\0') return configured;
  return std::string("https://") + VNR_RELEASE_HOST + kReleasePath;
}

Release FetchLatestRelease(const std::atomic<bool>& abandon) {
  Release release;
  std::string body;
  int status = 0;
  if (!HttpGet(ReleaseEndpoint(), status, &body, nullptr, abandon, release.error, ProgressFn())) {
    release.ok = release.no_release = status == 404;
    return release;
  }
  return ReadReleaseAnswer(body);
}

Release ReadReleaseAnswer(const std::string& body) {
  Release release;
  release.ok = true;
  release.version = JsonGetString(body, "tag_name");
  release.name = JsonGetString(body, "name");
  release.notes = JsonGetString(body, "body");
  if (!release.version.empty() && (release.version[0] == 'v' || release.version[0] == 'V'))
    release.version.erase(0, 1);
  FindSetupAsset(body, release);
  if (RefuseUnusableTexts(release)) return release;
  release.newer = !release.version.empty() && CompareVersions(release.version, kBuildVersion) == 1;
  return release;
}

int CompareVersions(const std::string& a, const std::string& b) {
  VersionReader left(a);
  VersionReader right(b);
  while (left.HasMore() || right.HasMore()) {
    const uint32_t x = left.Next();
    const uint32_t y = right.Next();
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace core
