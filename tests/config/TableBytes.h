#pragma once
// Builds table files in the .bytes layout for tests: count, then each record's
// leading key and fields.

#include <utility>
#include <vector>

#include "config/BitConverterEx.h"
#include "config/ReflectionUtil.h"

namespace testing_support {

inline ByteArray TableBytes(const std::vector<std::pair<int32_t, const ConfigureBaseStruct*>>& records) {
    ByteArray out = BitConverterEx::GetBytes(static_cast<int16_t>(records.size()));
    for (const auto& [key, record] : records) {
        BitConverterEx::Append(out, key);
        ReflectionUtil::SerializeTo(*record, out);
    }
    return out;
}

inline std::string AsText(const ByteArray& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testing_support
