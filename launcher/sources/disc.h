// A game source: an Xbox 360 disc image (XDVDFS) or a folder extracted from one, seen as one flat
// list of regular files with a case-insensitive index and the means to read each file's bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/files.h"

namespace core {

// One regular file of a source.
struct Entry {
  // Relative to the source root, components joined by platform::kSep, in the case found on the
  // disc; never starts with a separator. Image names are 8-bit and read as Latin-1.
  std::wstring path;
  uint64_t size = 0;
  // Image: first 2048-byte sector of the data, counted from the start of the game partition.
  // Folder: 0.
  uint32_t sector = 0;
};

// Called after each copied chunk; the caller's byte counter has been advanced before the call.
using CopyProgressFn = std::function<void()>;

// The bytes of one entry as a source of their own, from its first byte to its last: a stretch of
// the image, or of the entry's own file in a folder (held open here). Borrows the Disc it came
// from, which must outlive it.
class EntryBytes {
 public:
  EntryBytes() = default;
  EntryBytes(const EntryBytes&) = delete;
  EntryBytes& operator=(const EntryBytes&) = delete;
  const platform::ByteSource& source() const { return *range_; }

 private:
  friend class Disc;
  platform::File file_;
  platform::FileSource fileSource_{file_};
  std::optional<platform::RangeSource> range_;
};

class Disc {
 public:
  Disc() = default;
  Disc(const Disc&) = delete;
  Disc& operator=(const Disc&) = delete;

  // Opens a folder or an image (a file or a block device) and fills entries and index. On failure
  // returns false with one of "not found: <path>", "<path> is neither a disc image file nor a
  // folder", "cannot open <path>", "<path> is not an Xbox 360 disc image", "cannot read <path>"
  // when the system fails to read the image, or "unsafe file name in <path>: <name>" for a name
  // that holds a control character. A damaged directory table never fails the open: it
  // only shortens the list.
  bool Open(const std::wstring& path, std::string& error);
  // Reads an image out of bytes the caller holds, as Open reads an image file; name stands for the
  // path in root and in the messages. Entries' bytes are then read from image at PlaceOf(entry)
  // .offset, which the caller keeps alive while the Disc is in use.
  bool OpenImageFrom(const platform::ByteSource& image, const std::wstring& name,
                     std::string& error);

  // path uses platform::kSep separators, any case. Null when the source has no such file.
  const Entry* Find(const std::wstring& path) const;

  // Copies one entry into a new file at destination in 4 MiB chunks, advancing counter and calling
  // progress after every chunk; stops between chunks once cancel is raised. On any failure
  // the destination is deleted, and failure (when given) says what failed in a few lower-case
  // words with the system's reason ("cannot create it: file name too long").
  bool CopyTo(const Entry& entry, const std::wstring& destination, uint64_t& counter,
              const CopyProgressFn& progress, const std::atomic<bool>& cancel,
              std::string* failure = nullptr) const;
  // The entry's bytes, whole.
  bool ReadAll(const Entry& entry, std::string& bytes) const;
  // Reads the entry's bytes through without keeping them, chunk by chunk like CopyTo (the same
  // progress and cancel), to learn that all of them can be read.
  bool ReadThrough(const Entry& entry, uint64_t& counter, const CopyProgressFn& progress,
                   const std::atomic<bool>& cancel) const;

  // The file that holds an entry's bytes and where in it they start: the image itself at the
  // entry's place in the partition, or the entry's own file in a folder.
  struct EntryPlace {
    std::wstring file;
    uint64_t offset = 0;
  };
  EntryPlace PlaceOf(const Entry& entry) const;
  // Opens the entry's bytes as a source (a package on the disc is read from there); false when a
  // folder entry's file does not open.
  bool OpenEntry(const Entry& entry, EntryBytes& bytes) const;

  std::wstring root;
  bool isImage = false;
  // The image, open for reading; closed with the Disc. Not open for folders.
  platform::File handle;
  // Byte offset of the game partition in the image file; 0 for folders.
  uint64_t partitionBase = 0;
  // Every regular file in walk order; the install copies in this order.
  std::vector<Entry> entries;
  // Lower-cased path to its position in entries; of two paths equal but for case, the later wins.
  std::map<std::wstring, size_t> index;

 private:
  // One chunk of an entry: n bytes at position of source; chunk is a buffer of the chunk's size.
  using ChunkStep = std::function<bool(const platform::ByteSource& source, uint64_t position,
                                       size_t n, uint8_t* chunk)>;
  // Walks the entry's bytes in 4 MiB chunks, handing each to step; the counter and the progress
  // move after every chunk whatever happened, and a cancel stops the walk before the next chunk.
  // cancel, when given, is looked at before every chunk.
  bool ForEachChunk(const Entry& entry, uint64_t& counter, const CopyProgressFn& progress,
                    const std::atomic<bool>* cancel, const ChunkStep& step) const;
  bool OpenImage(std::string& error);
  // The volume descriptor and the directory tables, read from image into entries.
  bool ReadImage(const platform::ByteSource& image, std::string& error);
  void WalkFolder(const std::wstring& folder, const std::wstring& prefix,
                  std::vector<platform::FileIdentity>& ancestors);
  void BuildIndex();

  platform::FileSource handleSource_{handle};
  // What an image's entries are read from: handle, or the source OpenImageFrom was given.
  const platform::ByteSource* image_ = &handleSource_;
  // False, with the error text, when an entry's name holds a control character.
  bool RefuseUnsafeNames(std::string& error);
};

// Lower-cases one UTF-16 code unit at a time with the C library's wide mapping, as every
// case-insensitive path comparison of the sources does.
std::wstring LowerPath(std::wstring_view path);

}  // namespace core
