// Resources of the program's own module, as the resource script beside the build put them there:
// the payloads as RT_RCDATA, their digests as RT_RCDATA 1000 ids further on, the icon as icon 1.
#include "platform/resources.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

constexpr int kDigestIdOffset = 1000;

std::span<const uint8_t> Resource(int id, const wchar_t* type) {
  const HMODULE self = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  const HGLOBAL loaded = LoadResource(self, found);
  const DWORD size = SizeofResource(self, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return {static_cast<const uint8_t*>(bytes), size};
}

// The image of icon group 1: its one entry names the RT_ICON resource that holds the PNG.
std::span<const uint8_t> IconImage() {
  const std::span<const uint8_t> group = Resource(kResourceIcon, RT_GROUP_ICON);
  // GRPICONDIR: reserved, type and count (3 x 16 bits), then entries of 14 bytes whose last two
  // bytes are the icon's resource id.
  constexpr size_t kDirSize = 6, kEntrySize = 14, kIdAt = 12;
  if (group.size() < kDirSize + kEntrySize) return {};
  uint16_t iconId = 0;
  std::memcpy(&iconId, group.data() + kDirSize + kIdAt, sizeof iconId);
  return Resource(iconId, RT_ICON);
}

}  // namespace

std::span<const uint8_t> LinkedResource(int id) {
  if (id == kResourceIcon) return IconImage();
  if (id != kResourceGamePayload && id != kResourceImageTool) return {};
  return Resource(id, RT_RCDATA);
}

std::span<const uint8_t> PayloadDigest(int id) {
  if (id != kResourceGamePayload && id != kResourceImageTool) return {};
  return Resource(id + kDigestIdOffset, RT_RCDATA);
}

}  // namespace platform
