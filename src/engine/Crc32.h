#pragma once
// CRC-32 (the zip and PNG polynomial) of a byte range, as asset bundle downloads are
// checked against it. zlib computes it on the desktop, a JavaScript library in the
// browser.

#include <cstdint>
#include <span>

namespace engine {

/// The CRC-32 of the bytes (0 for none).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

} // namespace engine
