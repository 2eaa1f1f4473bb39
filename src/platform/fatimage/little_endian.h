// Little-endian fields of on-disk records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat::fat {

// Nothing checks the range: at + 1 must lie within bytes. The bytes 0x34 0x12 give 0x1234.
inline uint16_t le16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
// The upper half is widened before the shift, which could overflow a promoted int.
inline uint32_t le32(std::span<const uint8_t> bytes, size_t at) {
    return le16(bytes, at) | static_cast<uint32_t>(le16(bytes, at + 2)) << 16;
}

}  // namespace plat::fat
