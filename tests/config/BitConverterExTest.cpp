/*
 * Checks the byte codec in both directions. The GetBytes overloads turn values into bytes that are
 * compared with hand-written literals, and a reader built from a buffer and a start index pops
 * values back while its public index moves along. Strings and arrays carry a two-byte count ahead
 * of their payload, and that count decides which outcome a read has: a value, no value or an
 * exception. The two exceptions differ by where a read starts, at the end of the data or before
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/BitConverterEx.h"

namespace {

// Each int is cut to its low eight bits, so a literal above 255 would wrap silently: 256 becomes
// 0.
ByteArray B(std::initializer_list<int> bytes) {
    ByteArray out;
    for (int b : bytes)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

} // namespace

TEST(BitConverterExTest, EncodingsAreBigEndian) {
    // Both sides are computed while the table is built, so an exception from one GetBytes call
    // ends the test before any case is compared.
    struct Case {
        const char* name;
        ByteArray got, want;
    };
    // The short 258 is 1 * 256 + 2, hence {1, 2}. A string's count is in UTF-8 bytes, not
    // characters: the single character 龙 is written with count 3. An array's count is in elements,
    // and each string inside an array has a count of its own, so the empty one still takes two
    // bytes.
    std::vector<Case> cases{
        {"int 1", BitConverterEx::GetBytes(int32_t{1}), B({0, 0, 0, 1})},
        {"int -2", BitConverterEx::GetBytes(int32_t{-2}), B({0xFF, 0xFF, 0xFF, 0xFE})},
        {"short 258", BitConverterEx::GetBytes(int16_t{258}), B({1, 2})},
        {"long", BitConverterEx::GetBytes(int64_t{0x0102030405060708}), B({1, 2, 3, 4, 5, 6, 7, 8})},
        {"bool", BitConverterEx::GetBytes(true), B({1})},
        {"float 1.5", BitConverterEx::GetBytes(1.5f), B({0x3F, 0xC0, 0, 0})},
        {"double 1", BitConverterEx::GetBytes(1.0), B({0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {"string abc", BitConverterEx::GetBytes("abc"), B({0, 3, 0x61, 0x62, 0x63})},
        {"string utf-8", BitConverterEx::GetBytes("龙"), B({0, 3, 0xE9, 0xBE, 0x99})},
        {"empty string", BitConverterEx::GetBytes(""), B({0, 0})},
        {"int array", BitConverterEx::GetBytes(std::vector<int32_t>{5, 6}),
         B({0, 2, 0, 0, 0, 5, 0, 0, 0, 6})},
        {"string array", BitConverterEx::GetBytes(std::vector<std::string>{"A", ""}),
         B({0, 2, 0, 1, 0x41, 0, 0})},
        {"bool array", BitConverterEx::GetBytes(std::vector<bool>{true, false}), B({0, 2, 1, 0})},
        {"short array", BitConverterEx::GetBytes(std::vector<int16_t>{-1}), B({0, 1, 0xFF, 0xFF})},
        {"float array", BitConverterEx::GetBytes(std::vector<float>{1.5f}), B({0, 1, 0x3F, 0xC0, 0, 0})},
        {"empty array", BitConverterEx::GetBytes(std::vector<int64_t>{}), B({0, 0})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(BitConverterExTest, EveryWrittenValueReadsBack) {
    // The encodings carry no type marks, so the pops below must follow the order of these writes
    // exactly; swapping one pair shifts the reads after it.
    ByteArray data;
    auto add = [&](const ByteArray& b) { data.insert(data.end(), b.begin(), b.end()); };
    add(BitConverterEx::GetBytes(false));
    add(BitConverterEx::GetBytes(int16_t{-32768}));
    add(BitConverterEx::GetBytes(std::numeric_limits<int32_t>::min()));
    add(BitConverterEx::GetBytes(std::numeric_limits<int64_t>::max()));
    add(BitConverterEx::GetBytes(-0.1f));
    // The next double after 1.0 differs from it in the last bit only, so a detour through float
    // would lose it.
    add(BitConverterEx::GetBytes(std::nextafter(1.0, 2.0)));
    add(BitConverterEx::GetBytes("火龙 Lv.1"));
    add(BitConverterEx::GetBytes(std::vector<double>{2.5, -3}));
    add(BitConverterEx::GetBytes(std::vector<int64_t>{-1, 1}));
    add(BitConverterEx::GetBytes(std::vector<float>{0.25f}));
    add(BitConverterEx::GetBytes(std::vector<int16_t>{7, -7}));
    add(BitConverterEx::GetBytes(std::vector<bool>{true}));
    // A bare byte without a count. It lies above 127, so a signed read would give -85 and fail the
    // comparison.
    data.push_back(0xAB);

    BitConverterEx c(data, 0);
    EXPECT_FALSE(c.PopBoolean());
    EXPECT_EQ(c.PopShort(), -32768);
    EXPECT_EQ(c.PopInteger(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(c.PopLong(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(c.PopFloat(), -0.1f);
    EXPECT_EQ(c.PopDouble(), std::nextafter(1.0, 2.0));
    EXPECT_EQ(c.PopString(), "火龙 Lv.1");
    EXPECT_EQ(c.PopDoubleArray(), (std::vector<double>{2.5, -3}));
    EXPECT_EQ(c.PopLongArray(), (std::vector<int64_t>{-1, 1}));
    EXPECT_EQ(c.PopFloatArray(), (std::vector<float>{0.25f}));
    EXPECT_EQ(c.PopShortArray(), (std::vector<int16_t>{7, -7}));
    EXPECT_EQ(c.PopBooleanArray(), (std::vector<bool>{true}));
    EXPECT_EQ(c.PopByte(), 0xAB);
    // The index ends exactly at the size, which shows that no pop took too few or too many bytes.
    EXPECT_EQ(static_cast<size_t>(c.index), data.size());
}

TEST(BitConverterExTest, ReadingAtTheEndFailsWithTheShortOfBytesMessage) {
    // The four bytes are the largest int32_t. Reading them uses up the buffer and leaves the index
    // equal to its size, the state the next read needs.
    ByteArray data = B({0x7F, 0xFF, 0xFF, 0xFF});
    BitConverterEx c(data, 0);
    EXPECT_EQ(c.PopInteger(), 2147483647);
    EXPECT_EQ(c.index, 4);
    try {
        c.PopByte();
        // FAIL returns from the test, so the index check after the catch is reached only when the
        // exception was thrown.
        FAIL() << "no error";
    } catch (const InvalidOperationException& e) {
        // The text matters beyond this test: the config loader's error line for a broken file ends
        // with it.
        EXPECT_STREQ(e.what(), "字节数组不足！");
    }
    // A refused read leaves the index where it was.
    EXPECT_EQ(c.index, 4);
    // An empty array is at its end from the start, so even a two-byte read gets this exception and
    // not the bounds error.
    BitConverterEx empty(ByteArray{}, 0);
    EXPECT_THROW(empty.PopShort(), InvalidOperationException);
}

TEST(BitConverterExTest, ValuesRunningPastTheEndAreBoundsErrors) {
    struct Case {
        const char* name;
        ByteArray data;
        std::function<void(BitConverterEx&)> read;
    };
    // These reads begin with at least one byte left but need more than there are. {0, 5, 0x61}
    // promises five bytes and has one; {0, 1, 0, 0} promises one int and has half of it. A count
    // that ends the data also gives the bounds error, although its payload would start at the end.
    std::vector<Case> cases{
        {"short of one byte", B({1}), [](BitConverterEx& c) { c.PopShort(); }},
        {"long of four bytes", B({1, 2, 3, 4}), [](BitConverterEx& c) { c.PopLong(); }},
        {"string longer than data", B({0, 5, 0x61}), [](BitConverterEx& c) { c.PopString(); }},
        {"byte array longer than data", B({0, 2, 9}), [](BitConverterEx& c) { c.PopByteArray(); }},
        // The count was read; its payload is a value of its own that runs past the end.
        {"string count at the very end", B({0, 3}), [](BitConverterEx& c) { c.PopString(); }},
        {"byte array count at the very end", B({0, 1}), [](BitConverterEx& c) { c.PopByteArray(); }},
        {"int array element cut", B({0, 1, 0, 0}), [](BitConverterEx& c) { c.PopIntegerArray(); }},
    };
    for (auto& c : cases) {
        BitConverterEx reader(c.data, 0);
        int before = reader.index;
        EXPECT_THROW(c.read(reader), IndexOutOfRangeException) << c.name;
        // The index is pinned only for the plain two-byte value. For the other reads the test
        // makes no claim about where the reader stops.
        if (std::string(c.name) == "short of one byte") {
            EXPECT_EQ(reader.index, before);
        }
    }
}

TEST(BitConverterExTest, CountsOfZeroOrLessAreAbsentValues) {
    // Two entries: count 1 with 0x41, then count 0. The second comes back without a value, so an
    // empty string written into an array does not survive the round trip as an empty string.
    ByteArray strings = B({0, 2, 0, 1, 0x41, 0, 0});
    BitConverterEx c(strings, 0);
    auto arr = c.PopStringArray();
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->size(), 2u);
    EXPECT_EQ((*arr)[0], "A");
    EXPECT_FALSE((*arr)[1].has_value());

    // Five counts and no payload: 0, 0, -2, 0 and -1. Each pop consumes its own two bytes and
    // nothing more, so the index goes 2, 4, 6, 8, 10, and a negative count never moves it
    // backwards.
    ByteArray zero = B({0, 0, 0, 0, 0xFF, 0xFE, 0, 0, 0xFF, 0xFF});
    BitConverterEx z(zero, 0);
    EXPECT_FALSE(z.PopIntegerArray());
    EXPECT_EQ(z.index, 2);
    EXPECT_FALSE(z.PopString());       // an empty string reads back as no string
    EXPECT_FALSE(z.PopBooleanArray()); // negative count
    EXPECT_EQ(z.index, 6);
    EXPECT_FALSE(z.PopByteArray());
    EXPECT_FALSE(z.PopString());
    EXPECT_EQ(z.index, 10);
}

TEST(BitConverterExTest, InvalidUtf8BecomesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    // A sequence that starts correctly but is cut short becomes one replacement, as with C3 or F0
    // 9F 98. Where the second byte is not allowed after the first, as in E0 80 80 or the surrogate
    // ED A0 80, each byte is replaced by itself. The valid "(" after C3 is kept. The literal with
    // FF is split because the b would otherwise be read as part of the hex escape.
    std::vector<Case> cases{
        {"ok", "ok"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC3", r},
        {"\xC3(", r + "("},
        {"\xE0\x80\x80", r + r + r},
        {"\xED\xA0\x80", r + r + r},
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
        {"\xE9\xBE\x99", "龙"},
    };
    for (const auto& c : cases) {
        ByteArray data = BitConverterEx::GetBytes(c.in);
        BitConverterEx reader(data, 0);
        EXPECT_EQ(reader.PopString(), c.out) << c.in;
    }
}

TEST(BitConverterExTest, WriterRefusesMoreThan32767) {
    // The count is a signed 16-bit number and negative counts read as absent, so 32767 is the most
    // it can express. That string takes 32767 + 2 = 32769 bytes. For arrays the same limit applies
    // to the number of elements.
    EXPECT_THROW(BitConverterEx::GetBytes(std::string(32768, 'x')), std::length_error);
    EXPECT_EQ(BitConverterEx::GetBytes(std::string(32767, 'x')).size(), 32769u);
    EXPECT_THROW(BitConverterEx::GetBytes(std::vector<bool>(40000)), std::length_error);
}
