// The SHA-256 digests that a release publishes for its setup, in the two forms forges use.
#pragma once

#include <string>
#include <string_view>

namespace core {

// An asset's "digest" field: "sha256:" and 64 hexadecimal digits. The digits in lower case, or
// empty when the field has any other form.
std::string DigestFromAssetField(std::string_view field);

// A checksum file as sha256sum writes it: 64 hexadecimal digits first (blanks before them
// allowed), then the end or a blank. The digits in lower case, or empty.
std::string DigestFromChecksumFile(std::string_view text);

}  // namespace core
