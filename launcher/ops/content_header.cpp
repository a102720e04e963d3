/*
 * Builds a fixed 308-byte record in memory and writes it in one call to a file named after the
 * package's folder.
 */
#include "ops/content_header.h"

#include <algorithm>

#include "platform/files.h"

namespace core {
namespace {

// The record's layout; every integer is big-endian.
constexpr size_t kDeviceOffset = 0;        // u32, always 1
constexpr size_t kContentTypeOffset = 4;   // u32
constexpr size_t kDisplayNameOffset = 8;   // 256 bytes, as in the package header
constexpr size_t kFileNameOffset = 264;    // 44 bytes, the name and zero padding
constexpr size_t kFileNameField = 44;
// Two less than the field, so at least two zero bytes follow the name.
constexpr size_t kMaxFileName = 42;
constexpr size_t kRecordSize = 308;
constexpr uint32_t kDevice = 1;

// Most significant byte first: 0x12345678 is stored as 12 34 56 78.
void StoreBe32(std::array<uint8_t, kRecordSize>& record, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i)
    record[offset + i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
}

}  // namespace

bool WriteContentHeader(uint32_t contentType, const std::array<uint8_t, 256>& displayName,
                        const std::wstring& folder, const std::string& packageName) {
  // Checked before the file is created, so a rejected name leaves nothing on disk.
  if (packageName.empty() || packageName.size() > kMaxFileName) return false;
  static_assert(kFileNameOffset + kFileNameField == kRecordSize);
  // The zero fill supplies the padding after the file name.
  std::array<uint8_t, kRecordSize> record{};
  StoreBe32(record, kDeviceOffset, kDevice);
  StoreBe32(record, kContentTypeOffset, contentType);
  std::copy(displayName.begin(), displayName.end(), record.begin() + kDisplayNameOffset);
  std::copy(packageName.begin(), packageName.end(), record.begin() + kFileNameOffset);
  platform::File file;
  // The suffix is appended directly, so folder must have no trailing separator; with one, the file
  // would land inside the folder.
  if (!file.Create(folder + L".header")) return false;
  const bool written = file.Write(record.data(), record.size());
  // Close comes first so that it runs even after a failed write, and its own failure also counts.
  return file.Close() && written;
}

}  // namespace core
