#pragma once
// The primitive encodings of the binary table files: a read cursor over one byte
// array, and static writers that produce exactly the same bytes. Every multi-byte
// number is big-endian whatever the device's byte order.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using ByteArray = std::vector<uint8_t>;

/// A read started with the cursor at or past the end of the data.
class InvalidOperationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A value or counted payload that runs past the end of the data.
class IndexOutOfRangeException : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class BitConverterEx {
public:
    /// The reader keeps a view of the bytes; the caller keeps them alive while reading.
    BitConverterEx(std::span<const uint8_t> bytes, int startIndex) : buffer(bytes), index(startIndex) {}

    // ---- Writing: each returns the encoding of one value ----
    static ByteArray GetBytes(bool value);
    static ByteArray GetBytes(int16_t value);
    static ByteArray GetBytes(int32_t value);
    static ByteArray GetBytes(int64_t value);
    static ByteArray GetBytes(float value);
    static ByteArray GetBytes(double value);
    static ByteArray GetBytes(std::string_view value);
    static ByteArray GetBytes(const char* value) { return GetBytes(std::string_view(value)); }
    static ByteArray GetBytes(const std::string& value) { return GetBytes(std::string_view(value)); }
    static ByteArray GetBytes(const std::vector<float>& values);
    static ByteArray GetBytes(const std::vector<std::string>& values);
    static ByteArray GetBytes(const std::vector<int16_t>& values);
    static ByteArray GetBytes(const std::vector<bool>& values);
    static ByteArray GetBytes(const std::vector<int32_t>& values);
    static ByteArray GetBytes(const std::vector<double>& values);
    static ByteArray GetBytes(const std::vector<int64_t>& values);

    // ---- Appending writers used by the record serializer ----
    static void Append(ByteArray& out, bool value);
    static void Append(ByteArray& out, uint8_t value);
    static void Append(ByteArray& out, int16_t value);
    static void Append(ByteArray& out, int32_t value);
    static void Append(ByteArray& out, int64_t value);
    static void Append(ByteArray& out, float value);
    static void Append(ByteArray& out, double value);
    /// A string's UTF-8 bytes after a 2-byte count; longer than 32767 bytes throws std::length_error.
    static void Append(ByteArray& out, std::string_view value);
    /// A raw byte array after a 2-byte count.
    static void AppendByteArray(ByteArray& out, std::span<const uint8_t> values);
    /// Writes an element count; more than 32767 throws std::length_error.
    static void AppendCount(ByteArray& out, size_t count);

    // ---- Reading: each reads at `index` and advances past what it consumed ----
    bool PopBoolean();
    uint8_t PopByte();
    int16_t PopShort();
    int32_t PopInteger();
    int64_t PopLong();
    float PopFloat();
    double PopDouble();
    /// A count of 0 or less is an absent string; invalid UTF-8 becomes U+FFFD.
    std::optional<std::string> PopString();
    /// PopString into an existing string (reusing its storage); false, with `out`
    /// emptied, for an absent string.
    bool PopStringTo(std::string& out);
    std::optional<ByteArray> PopByteArray();
    std::optional<std::vector<bool>> PopBooleanArray();
    std::optional<std::vector<int16_t>> PopShortArray();
    std::optional<std::vector<int32_t>> PopIntegerArray();
    std::optional<std::vector<int64_t>> PopLongArray();
    std::optional<std::vector<float>> PopFloatArray();
    std::optional<std::vector<double>> PopDoubleArray();
    /// Each element may be an absent string.
    std::optional<std::vector<std::optional<std::string>>> PopStringArray();

    /// Decodes UTF-8, replacing every maximal invalid subsequence with U+FFFD.
    static std::string DecodeUtf8(std::span<const uint8_t> bytes);
    static void DecodeUtf8(std::span<const uint8_t> bytes, std::string& out);

    std::span<const uint8_t> buffer;
    int index = 0;

private:
    /// Throws unless the cursor is on a byte of the buffer, then unless n bytes remain.
    const uint8_t* Take(size_t n);
    /// Throws a bounds error unless n bytes remain: the counted payload after a count,
    /// which may run past the end even when the count itself was read.
    const uint8_t* TakePayload(size_t n);
    template <class T, class Pop>
    std::optional<std::vector<T>> PopArray(Pop pop);
};
