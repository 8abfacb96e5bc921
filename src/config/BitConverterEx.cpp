/*
 * Writes and reads a big-endian binary format in which strings and arrays carry a signed 16-bit
 * count before their contents. The writing side appends to a caller's byte array, and the GetBytes
 * overloads wrap that to return a fresh one. The reading side walks a cursor, index, through
 * buffer; each Pop moves it on, so values must be popped in the order and with the types they were
 * written. A count of zero or less reads back as no value, so an empty string or array does not
 * survive a round trip as empty. Text is decoded as UTF-8, with malformed parts replaced rather
 * than rejected.
 */
#include "config/BitConverterEx.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>

namespace {

// The largest value the signed 16-bit count can hold.
constexpr size_t kMaxCount = 32767;
constexpr std::string_view kShortOfBytes = "字节数组不足！";

// Takes unsigned types, so the shifts bring in no sign bits; the callers cast or bit-cast first.
// 0x1234 is written as 0x12, 0x34.
template <class U>
void AppendBigEndian(ByteArray& out, U value) {
    for (int shift = (sizeof(U) - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Does no bounds check: p must point at sizeof(U) readable bytes, which Take has made sure of for
// the Pop methods.
template <class U>
U ReadBigEndian(const uint8_t* p) {
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        value = static_cast<U>((value << 8) | p[i]);
    return value;
}

// The type of the argument picks the Append overload, and with it the width written.
template <class T>
ByteArray One(T value) {
    ByteArray out;
    BitConverterEx::Append(out, value);
    return out;
}

template <class T>
ByteArray Many(const std::vector<T>& values) {
    ByteArray out;
    BitConverterEx::AppendCount(out, values.size());
    for (const auto& v : values)
        BitConverterEx::Append(out, static_cast<T>(v));
    return out;
}

void AppendReplacement(std::string& out) {
    out.append("\xEF\xBF\xBD");
}

} // namespace

// ---- Writing ----

void BitConverterEx::Append(ByteArray& out, bool value) {
    out.push_back(value ? 1 : 0);
}
void BitConverterEx::Append(ByteArray& out, uint8_t value) {
    out.push_back(value);
}
void BitConverterEx::Append(ByteArray& out, int16_t value) {
    AppendBigEndian(out, static_cast<uint16_t>(value));
}
void BitConverterEx::Append(ByteArray& out, int32_t value) {
    AppendBigEndian(out, static_cast<uint32_t>(value));
}
void BitConverterEx::Append(ByteArray& out, int64_t value) {
    AppendBigEndian(out, static_cast<uint64_t>(value));
}
void BitConverterEx::Append(ByteArray& out, float value) {
    AppendBigEndian(out, std::bit_cast<uint32_t>(value));
}
void BitConverterEx::Append(ByteArray& out, double value) {
    AppendBigEndian(out, std::bit_cast<uint64_t>(value));
}

// Checks before writing, so a refused count adds nothing to out. Without the check, 32768 would be
// stored as -32768 and read back as no value.
void BitConverterEx::AppendCount(ByteArray& out, size_t count) {
    if (count > kMaxCount)
        throw std::length_error(fmt::format("the count {} is above the limit of 32767", count));
    Append(out, static_cast<int16_t>(count));
}

// The count is in bytes, not characters: a two-byte letter such as é counts as 2. The bytes are
// copied as they are, without a UTF-8 check.
void BitConverterEx::Append(ByteArray& out, std::string_view value) {
    AppendCount(out, value.size());
    out.insert(out.end(), value.begin(), value.end());
}

void BitConverterEx::AppendByteArray(ByteArray& out, std::span<const uint8_t> values) {
    AppendCount(out, values.size());
    out.insert(out.end(), values.begin(), values.end());
}

ByteArray BitConverterEx::GetBytes(bool value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(int16_t value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(int32_t value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(int64_t value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(float value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(double value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(std::string_view value) {
    return One(value);
}
ByteArray BitConverterEx::GetBytes(const std::vector<float>& values) {
    return Many(values);
}
ByteArray BitConverterEx::GetBytes(const std::vector<int16_t>& values) {
    return Many(values);
}
ByteArray BitConverterEx::GetBytes(const std::vector<int32_t>& values) {
    return Many(values);
}
ByteArray BitConverterEx::GetBytes(const std::vector<double>& values) {
    return Many(values);
}
ByteArray BitConverterEx::GetBytes(const std::vector<int64_t>& values) {
    return Many(values);
}

// Each flag takes a whole byte; they are not packed into bits.
ByteArray BitConverterEx::GetBytes(const std::vector<bool>& values) {
    ByteArray out;
    AppendCount(out, values.size());
    for (bool v : values)
        Append(out, v);
    return out;
}

// Every string carries its own count after the array's, so one string above the limit makes the
// whole call throw.
ByteArray BitConverterEx::GetBytes(const std::vector<std::string>& values) {
    ByteArray out;
    AppendCount(out, values.size());
    for (const auto& v : values)
        Append(out, std::string_view(v));
    return out;
}

// ---- Reading ----

const uint8_t* BitConverterEx::Take(size_t n) {
    // A read that starts at or past the end throws a different exception from one that starts
    // inside and runs out. With 6 bytes, a second PopInteger starts at 4, finds 2 left and fails
    // in TakePayload; with 4 bytes it fails here.
    if (index < 0 || static_cast<size_t>(index) >= buffer.size())
        throw InvalidOperationException(std::string(kShortOfBytes));
    return TakePayload(n);
}

// Used directly for contents whose count has just been read, so a missing body is reported as out
// of range even when the cursor is exactly at the end. On failure the cursor stays put. The result
// points into buffer and is not a copy.
const uint8_t* BitConverterEx::TakePayload(size_t n) {
    // The min keeps the subtraction from wrapping around when the cursor is beyond the end.
    size_t left = index < 0 ? 0 : buffer.size() - std::min(buffer.size(), static_cast<size_t>(index));
    if (n > left)
        throw IndexOutOfRangeException(
            fmt::format("the value at offset {} needs {} bytes but {} are left", index, n, left));
    const uint8_t* p = buffer.data() + index;
    index += static_cast<int>(n);
    return p;
}

bool BitConverterEx::PopBoolean() {
    return *Take(1) != 0;
}
uint8_t BitConverterEx::PopByte() {
    return *Take(1);
}
int16_t BitConverterEx::PopShort() {
    return static_cast<int16_t>(ReadBigEndian<uint16_t>(Take(2)));
}
int32_t BitConverterEx::PopInteger() {
    return static_cast<int32_t>(ReadBigEndian<uint32_t>(Take(4)));
}
int64_t BitConverterEx::PopLong() {
    return static_cast<int64_t>(ReadBigEndian<uint64_t>(Take(8)));
}
float BitConverterEx::PopFloat() {
    return std::bit_cast<float>(ReadBigEndian<uint32_t>(Take(4)));
}
double BitConverterEx::PopDouble() {
    return std::bit_cast<double>(ReadBigEndian<uint64_t>(Take(8)));
}

std::optional<std::string> BitConverterEx::PopString() {
    std::string out;
    if (!PopStringTo(out)) return std::nullopt;
    return out;
}

// Lets a caller reuse one string for many reads. A count of zero or less clears it and returns
// false. If the body is too short, the exception leaves out unchanged, but the count has already
// been consumed.
bool BitConverterEx::PopStringTo(std::string& out) {
    int16_t count = PopShort();
    if (count <= 0) {
        out.clear();
        return false;
    }
    const uint8_t* p = TakePayload(static_cast<size_t>(count));
    DecodeUtf8({p, static_cast<size_t>(count)}, out);
    return true;
}

std::optional<ByteArray> BitConverterEx::PopByteArray() {
    int16_t count = PopShort();
    if (count <= 0) return std::nullopt;
    const uint8_t* p = TakePayload(static_cast<size_t>(count));
    return ByteArray(p, p + count);
}

// The count is in elements, and each pop does its own bounds check. An array cut short therefore
// throws partway, with the cursor left after the last element read.
template <class T, class Pop>
std::optional<std::vector<T>> BitConverterEx::PopArray(Pop pop) {
    int16_t count = PopShort();
    if (count <= 0) return std::nullopt;
    std::vector<T> values;
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values.push_back((this->*pop)());
    return values;
}

std::optional<std::vector<bool>> BitConverterEx::PopBooleanArray() {
    return PopArray<bool>(&BitConverterEx::PopBoolean);
}
std::optional<std::vector<int16_t>> BitConverterEx::PopShortArray() {
    return PopArray<int16_t>(&BitConverterEx::PopShort);
}
std::optional<std::vector<int32_t>> BitConverterEx::PopIntegerArray() {
    return PopArray<int32_t>(&BitConverterEx::PopInteger);
}
std::optional<std::vector<int64_t>> BitConverterEx::PopLongArray() {
    return PopArray<int64_t>(&BitConverterEx::PopLong);
}
std::optional<std::vector<float>> BitConverterEx::PopFloatArray() {
    return PopArray<float>(&BitConverterEx::PopFloat);
}
std::optional<std::vector<double>> BitConverterEx::PopDoubleArray() {
    return PopArray<double>(&BitConverterEx::PopDouble);
}
// An empty string inside the array becomes an element without a value; the elements after it are
// still read.
std::optional<std::vector<std::optional<std::string>>> BitConverterEx::PopStringArray() {
    return PopArray<std::optional<std::string>>(&BitConverterEx::PopString);
}

namespace {

/// What a UTF-8 lead byte announces: the sequence length (0 for a byte that cannot
/// start one) and the allowed range of the second byte.
struct Lead {
    size_t length;
    uint8_t lo, hi;
};

// The narrowed ranges follow the UTF-8 standard: after E0 and F0 they shut out overlong forms,
// after ED the surrogates, and after F4 anything above U+10FFFF. C0 and C1 could only start
// overlong forms, so they get length 0.
Lead LeadOf(uint8_t b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b >= 0xE0 && b <= 0xEF)
        return {3, uint8_t(b == 0xE0 ? 0xA0 : 0x80), uint8_t(b == 0xED ? 0x9F : 0xBF)};
    if (b >= 0xF0 && b <= 0xF4)
        return {4, uint8_t(b == 0xF0 ? 0x90 : 0x80), uint8_t(b == 0xF4 ? 0x8F : 0xBF)};
    return {0, 0, 0};
}

/// How many bytes of the sequence at `i` are well formed (the whole length when it is complete).
size_t ValidPrefix(std::span<const uint8_t> bytes, size_t i, const Lead& lead) {
    // Starts at 1 because the lead byte already counts as valid; callers must rule out length 0
    // first. The result is at least 1, which keeps the decoding loop moving.
    size_t k = 1;
    while (k < lead.length && i + k < bytes.size()) {
        uint8_t c = bytes[i + k];
        // Only the second byte has a range that depends on the lead; later ones take any
        // continuation byte.
        uint8_t low = k == 1 ? lead.lo : 0x80, high = k == 1 ? lead.hi : 0xBF;
        if (c < low || c > high) break;
        ++k;
    }
    return k;
}

} // namespace

std::string BitConverterEx::DecodeUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    DecodeUtf8(bytes, out);
    return out;
}

void BitConverterEx::DecodeUtf8(std::span<const uint8_t> bytes, std::string& out) {
    // Table text is nearly always well formed: check first, then copy in one go.
    size_t valid = 0;
    while (valid < bytes.size()) {
        Lead lead = LeadOf(bytes[valid]);
        if (lead.length == 0 || ValidPrefix(bytes, valid, lead) != lead.length) break;
        valid += lead.length;
    }
    // Replaces whatever out held, so a reused string keeps no old text.
    out.assign(reinterpret_cast<const char*>(bytes.data()), valid);
    // From the first fault on: each maximal invalid subsequence becomes one U+FFFD.
    for (size_t i = valid; i < bytes.size();) {
        Lead lead = LeadOf(bytes[i]);
        if (lead.length == 0) {
            AppendReplacement(out);
            ++i;
            continue;
        }
        size_t k = ValidPrefix(bytes, i, lead);
        if (k == lead.length)
            out.append(reinterpret_cast<const char*>(bytes.data() + i), k);
        else
            AppendReplacement(out);
        i += k;
    }
}
