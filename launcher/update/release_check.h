// The latest published release, as the release server describes it.
#pragma once

#include <string>

namespace core {

struct Release {
  bool ok = false;          // the server answered: a release (200) or none (404)
  bool newer = false;       // the release's version is greater than this build's
  bool no_release = false;  // 404: nothing is published yet
  std::string version;      // "tag_name" without one leading "v" or "V"
  std::string name;
  std::string notes;
  std::string setup_url;    // the setup asset's download address; empty when there is none
  std::string error;
};

// Blocking; one request.
Release FetchLatestRelease();
// -1, 0 or 1.
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace core
