// The SHA-256 digest that a test expects, in lower-case hex as sha256sum writes it; computed by
// OpenSSL directly, beside whatever the program under test hashes with.
#pragma once

#include <string>
#include <string_view>

namespace test {

std::string Sha256Hex(std::string_view bytes);

}  // namespace test
