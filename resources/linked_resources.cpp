// The resources linked into the program: the generated source beside the build pulls each file in
// with the assembler's .incbin and brackets it with a begin and an end symbol.
#include "platform/resources.h"

extern "C" {
extern const uint8_t vnr_resource_1[], vnr_resource_1_end[];
extern const uint8_t vnr_resource_101[], vnr_resource_101_end[];
extern const uint8_t vnr_resource_102[], vnr_resource_102_end[];
extern const uint8_t vnr_resource_101_sha256[], vnr_resource_101_sha256_end[];
extern const uint8_t vnr_resource_102_sha256[], vnr_resource_102_sha256_end[];
}

namespace platform {

std::span<const uint8_t> LinkedResource(int id) {
  switch (id) {
    case kResourceIcon: return {vnr_resource_1, vnr_resource_1_end};
    case kResourceGamePayload: return {vnr_resource_101, vnr_resource_101_end};
    case kResourceImageTool: return {vnr_resource_102, vnr_resource_102_end};
    default: return {};
  }
}

std::span<const uint8_t> PayloadDigest(int id) {
  switch (id) {
    case kResourceGamePayload: return {vnr_resource_101_sha256, vnr_resource_101_sha256_end};
    case kResourceImageTool: return {vnr_resource_102_sha256, vnr_resource_102_sha256_end};
    default: return {};
  }
}

}  // namespace platform
