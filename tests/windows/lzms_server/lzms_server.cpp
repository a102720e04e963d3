// vnr-lzms-server: decodes LZMS blocks for the test-only cabinet.dll that answers the Windows
// program's Compression API calls under Wine (tests/windows/cabinet_double). It runs on Linux
// beside Wine and decodes with Debian's wimlib, the decoder that the Linux build uses too.
//
//   vnr-lzms-server PORT_FILE
//
// Listens on 127.0.0.1 (a port of the system's choosing, written to PORT_FILE once it accepts
// connections) and answers one block per connection: the request is the compressed size and the
// uncompressed size (4 bytes each, little-endian) and the compressed bytes; the answer is one
// status byte, 0 when the block decoded to exactly that size, followed by the decoded bytes.
//
// It ends by itself when the process that started it ends, and after an hour in any case.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <wimlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Larger blocks than the packer ever writes are refused rather than allocated.
constexpr uint32_t kMaxBlock = uint32_t{1} << 30;
constexpr time_t kLifetimeSeconds = 3600;

bool ReadAll(int fd, void* data, size_t size) {
  auto* at = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t sent = send(fd, at, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

bool Decode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
  wimlib_decompressor* decompressor = nullptr;
  if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, out.size(), &decompressor) != 0)
    return false;
  const bool ok = wimlib_decompress(packed.data(), packed.size(), out.data(), out.size(),
                                    decompressor) == 0;
  wimlib_free_decompressor(decompressor);
  return ok;
}

// One connection, one block; a refused or damaged block is answered with status 1.
void Serve(int client) {
  uint8_t request[8];
  if (!ReadAll(client, request, sizeof request)) return;
  const uint32_t packedSize = Le32(request), size = Le32(request + 4);
  const bool sane = packedSize > 0 && packedSize <= kMaxBlock + kMaxBlock / 8 && size > 0 &&
                    size <= kMaxBlock;
  std::vector<uint8_t> packed(sane ? packedSize : 0), out(sane ? size : 0);
  if (sane && !ReadAll(client, packed.data(), packed.size())) return;
  const uint8_t status = sane && Decode(packed, out) ? 0 : 1;
  if (WriteAll(client, &status, 1) && status == 0) WriteAll(client, out.data(), out.size());
}

bool WritePort(const std::string& path, int port) {
  const std::string partial = path + ".partial";
  {
    std::ofstream file(partial);
    file << port << "\n";
    if (!file) return false;
  }
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vnr-lzms-server PORT_FILE\n");
    return 2;
  }
  const pid_t parent = getppid();
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      !WritePort(argv[1], ntohs(address.sin_port))) {
    std::perror("vnr-lzms-server");
    return 1;
  }
  const time_t end = std::time(nullptr) + kLifetimeSeconds;
  while (getppid() == parent && std::time(nullptr) < end) {
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, 200) <= 0) continue;
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A client that stops sending must not hold the one serving loop for long.
    const timeval patience{30, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    Serve(client);
    close(client);
  }
  close(listener);
  return 0;
}
