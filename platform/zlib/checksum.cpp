/*
 * Computes the CRC-32 of a byte range with zlib, starting from zlib's initial value.
 */
#include "platform/checksum.h"

#include <zlib.h>

namespace platform {

uint32_t Crc32(const uint8_t* bytes, size_t length) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes, length));
}

}  // namespace platform
