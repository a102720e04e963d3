/* cabinet.dll for the Windows tests under Wine, and for nothing else: it never ships.
 *
 * Wine 8's Compression API cannot decompress LZMS, so the launcher's unchanged calls
 * (CreateDecompressor, Decompress, CloseDecompressor) are answered here, loaded in place of Wine's
 * own with WINEDLLOVERRIDES=cabinet=n,b from the folder of the program under test. The buffer
 * header and the block table are read here, from the buffer format itself; each block's LZMS bytes
 * go to vnr-lzms-server, a Linux program beside Wine that decodes them with Debian's wimlib, over
 * loopback TCP on the port named by VNR_LZMS_PORT. No LZMS decoder for MinGW can be built here.
 *
 * Buffer format:
 *   0  6 bytes   0A 51 E5 C0 18 00 (magic and header size)
 *   6  1 byte    low byte of the CRC-32 of header bytes 0-5 and 7-23
 *   7  1 byte    algorithm (5 = LZMS)
 *   8  8 bytes   uncompressed size of the whole buffer, little-endian
 *   16 8 bytes   uncompressed size of one block (the last may be shorter), little-endian
 *   24 ...       per block: compressed size (4 bytes, little-endian) and that many LZMS bytes
 *
 * Exchange with the server, per block: the request is the compressed size and the uncompressed
 * size (4 bytes each, little-endian) and the compressed bytes; the answer is one status byte (0 when
 * the block decoded to exactly that size) followed, on success, by the uncompressed bytes. */
#include <winsock2.h>
#include <windows.h>
#include <compressapi.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#ifndef ERROR_BAD_COMPRESSION_BUFFER
#define ERROR_BAD_COMPRESSION_BUFFER 605L
#endif

enum {
  kHeaderSize = 24,
  kBlockSizeField = 4,
  kOffsetCrc = 6,
  kOffsetAlgorithm = 7,
  kOffsetTotalSize = 8,
  kOffsetBlockSize = 16,
};
static const unsigned char kMagic[6] = {0x0A, 0x51, 0xE5, 0xC0, 0x18, 0x00};

/* The one state a decompressor has: that it was made for LZMS. */
struct Decompressor {
  DWORD algorithm;
};

static uint64_t ReadLe(const unsigned char* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

static void PutLe32(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
}

struct Header {
  uint64_t total;
  uint64_t block;
};

/* True when the buffer starts with a sound LZMS header whose blocks fill the buffer exactly. */
static BOOL ReadHeader(const unsigned char* in, SIZE_T size, struct Header* header) {
  if (in == NULL || size < kHeaderSize || memcmp(in, kMagic, sizeof kMagic) != 0) return FALSE;
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, in, kOffsetCrc);
  crc = crc32(crc, in + kOffsetAlgorithm, kHeaderSize - kOffsetAlgorithm);
  if ((crc & 0xFF) != in[kOffsetCrc] || in[kOffsetAlgorithm] != COMPRESS_ALGORITHM_LZMS) return FALSE;
  header->total = ReadLe(in + kOffsetTotalSize, 8);
  header->block = ReadLe(in + kOffsetBlockSize, 8);
  if (header->block == 0 || header->block > ((uint64_t)1 << 30)) return FALSE;
  SIZE_T at = kHeaderSize;
  for (uint64_t done = 0; done < header->total; done += header->block) {
    if (size - at < kBlockSizeField) return FALSE;
    const uint64_t packed = ReadLe(in + at, kBlockSizeField);
    at += kBlockSizeField;
    if (packed == 0 || packed > size - at) return FALSE;
    at += (SIZE_T)packed;
  }
  return at == size;
}

static BOOL SendAll(SOCKET s, const unsigned char* data, uint64_t size) {
  while (size > 0) {
    const int piece = size > (1u << 20) ? (1 << 20) : (int)size;
    const int sent = send(s, (const char*)data, piece, 0);
    if (sent <= 0) return FALSE;
    data += sent;
    size -= (uint64_t)sent;
  }
  return TRUE;
}

static BOOL ReceiveAll(SOCKET s, unsigned char* data, uint64_t size) {
  while (size > 0) {
    const int piece = size > (1u << 20) ? (1 << 20) : (int)size;
    const int got = recv(s, (char*)data, piece, 0);
    if (got <= 0) return FALSE;
    data += got;
    size -= (uint64_t)got;
  }
  return TRUE;
}

static SOCKET ConnectToServer(void) {
  char port[16];
  const DWORD length = GetEnvironmentVariableA("VNR_LZMS_PORT", port, sizeof port);
  if (length == 0 || length >= sizeof port) return INVALID_SOCKET;
  const long number = strtol(port, NULL, 10);
  if (number <= 0 || number > 65535) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_port = htons((u_short)number);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, (struct sockaddr*)&address, sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

/* One block through the server: true when it came back as exactly outSize bytes. */
static BOOL DecodeBlock(const unsigned char* packed, uint32_t packedSize, unsigned char* out,
                        uint32_t outSize) {
  SOCKET s = ConnectToServer();
  if (s == INVALID_SOCKET) return FALSE;
  unsigned char request[8];
  PutLe32(request, packedSize);
  PutLe32(request + 4, outSize);
  unsigned char status = 1;
  const BOOL ok = SendAll(s, request, sizeof request) && SendAll(s, packed, packedSize) &&
                  ReceiveAll(s, &status, 1) && status == 0 && ReceiveAll(s, out, outSize);
  closesocket(s);
  return ok;
}

static BOOL DecodeBlocks(const unsigned char* in, const struct Header* header, unsigned char* out) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return FALSE;
  BOOL ok = TRUE;
  SIZE_T at = kHeaderSize;
  for (uint64_t done = 0; ok && done < header->total; done += header->block) {
    const uint64_t left = header->total - done;
    const uint32_t size = (uint32_t)(left < header->block ? left : header->block);
    const uint32_t packed = (uint32_t)ReadLe(in + at, kBlockSizeField);
    at += kBlockSizeField;
    ok = DecodeBlock(in + at, packed, out + done, size);
    at += packed;
  }
  WSACleanup();
  return ok;
}

__declspec(dllexport) BOOL WINAPI CreateDecompressor(DWORD Algorithm,
                                                     PCOMPRESS_ALLOCATION_ROUTINES AllocationRoutines,
                                                     PDECOMPRESSOR_HANDLE DecompressorHandle) {
  (void)AllocationRoutines;
  if (DecompressorHandle == NULL || Algorithm != COMPRESS_ALGORITHM_LZMS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct Decompressor* decompressor = malloc(sizeof *decompressor);
  if (decompressor == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  decompressor->algorithm = Algorithm;
  *DecompressorHandle = (DECOMPRESSOR_HANDLE)decompressor;
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI Decompress(DECOMPRESSOR_HANDLE DecompressorHandle,
                                             PVOID CompressedData, SIZE_T CompressedDataSize,
                                             PVOID UncompressedBuffer, SIZE_T UncompressedBufferSize,
                                             PSIZE_T UncompressedDataSize) {
  if (DecompressorHandle == NULL) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  struct Header header;
  if (!ReadHeader(CompressedData, CompressedDataSize, &header)) {
    SetLastError(ERROR_BAD_COMPRESSION_BUFFER);
    return FALSE;
  }
  /* As the system's API does: a buffer too small (or none) is answered with the size it needs. */
  if (UncompressedDataSize != NULL) *UncompressedDataSize = (SIZE_T)header.total;
  if (UncompressedBuffer == NULL || UncompressedBufferSize < header.total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!DecodeBlocks(CompressedData, &header, UncompressedBuffer)) {
    if (UncompressedDataSize != NULL) *UncompressedDataSize = 0;
    SetLastError(ERROR_BAD_COMPRESSION_BUFFER);
    return FALSE;
  }
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI CloseDecompressor(DECOMPRESSOR_HANDLE DecompressorHandle) {
  if (DecompressorHandle == NULL) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  free(DecompressorHandle);
  return TRUE;
}
