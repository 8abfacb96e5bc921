#include "engine/Crc32.h"

#include <emscripten.h>

namespace engine {
namespace {

// clang-format off
// The page bundles the crc-32 package as DragonsLibs.CRC32 (web/lib).
EM_JS(int, dragons_crc32, (const void* data, int size),
      { return DragonsLibs.CRC32.buf(HEAPU8.subarray(data, data + size), 0); });
// clang-format on

} // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return 0;
    return static_cast<std::uint32_t>(dragons_crc32(bytes.data(), static_cast<int>(bytes.size())));
}

} // namespace engine
