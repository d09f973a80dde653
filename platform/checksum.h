#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// The CRC-32 of ISO 3309 (zlib's, the one of PNG and gzip) over `length` bytes.
uint32_t Crc32(const uint8_t* bytes, size_t length);

}  // namespace platform
