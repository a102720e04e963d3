#include "update/published_digest.h"

namespace core {
namespace {

constexpr size_t kDigits = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Exactly 64 hexadecimal digits in lower case, or empty.
std::string LowerHexDigest(std::string_view text) {
  if (text.size() != kDigits) return std::string();
  std::string digits;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) digits += c;
    else if (c >= 'A' && c <= 'F') digits += static_cast<char>(c - 'A' + 'a');
    else return std::string();
  }
  return digits;
}

}  // namespace

std::string DigestFromAssetField(std::string_view field) {
  constexpr std::string_view kPrefix = "sha256:";
  if (field.substr(0, kPrefix.size()) != kPrefix) return std::string();
  return LowerHexDigest(field.substr(kPrefix.size()));
}

std::string DigestFromChecksumFile(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  text.remove_prefix(start);
  // A longer run of digits is some other hash, not a SHA-256.
  if (text.size() > kDigits && !IsBlank(text[kDigits])) return std::string();
  return LowerHexDigest(text.substr(0, kDigits));
}

}  // namespace core
