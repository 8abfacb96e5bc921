// DES-CBC, Base64 and byte-order mark helpers, checked against vectors made with an
// independent implementation (openssl enc -des-cbc).
#include <gtest/gtest.h>

#include "engine/Crypto.h"

using engine::Crypto;

namespace {

constexpr std::string_view Key = "Kv7#dR2q";
constexpr std::string_view IV = "m9Zp!4Lx";

struct Vector {
    std::string_view plain;
    std::string_view base64;
};

} // namespace

TEST(CryptoTest, DesCbcMatchesReferenceVectors) {
    const Vector vectors[] = {
        {"", "dO/G/Fe9VDE="},                              // empty input: one whole padding block
        {"12345678", "F4ii7NsFpGJZnZw4jA07+Q=="},          // aligned input gains a full block
        {"{\"goldNum\":2.0}", "vLvI55FjbLZv2xHgyCujfQ=="}, // 15 bytes: one byte of padding
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(std::string(v.plain));
        auto enc = Crypto::DesCbcEncrypt(v.plain, Key, IV);
        ASSERT_TRUE(enc.ok) << enc.error;
        EXPECT_EQ(Crypto::Base64Encode(enc.data), v.base64);

        auto raw = Crypto::Base64Decode(v.base64);
        ASSERT_TRUE(raw.ok) << raw.error;
        auto dec = Crypto::DesCbcDecrypt(raw.data, Key, IV);
        ASSERT_TRUE(dec.ok) << dec.error;
        EXPECT_EQ(dec.data, v.plain);
    }
}

TEST(CryptoTest, CipherLengthIsWholeBlocksWithPadding) {
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 100u}) {
        auto enc = Crypto::DesCbcEncrypt(std::string(n, 'x'), Key, IV);
        ASSERT_TRUE(enc.ok);
        EXPECT_EQ(enc.data.size(), (n / 8 + 1) * 8) << n;
    }
}

TEST(CryptoTest, DecryptRejectsDamagedInput) {
    auto enc = Crypto::DesCbcEncrypt("some record text", Key, IV);
    ASSERT_TRUE(enc.ok);

    EXPECT_FALSE(Crypto::DesCbcDecrypt(enc.data.substr(0, 7), Key, IV).ok); // not whole blocks
    EXPECT_FALSE(Crypto::DesCbcDecrypt("", Key, IV).ok);                    // nothing at all
    EXPECT_FALSE(Crypto::DesCbcDecrypt(enc.data, "Wrong!!!", IV).ok);       // padding garbles
    EXPECT_FALSE(Crypto::DesCbcEncrypt("x", "short", IV).ok);               // key size
    EXPECT_FALSE(Crypto::DesCbcEncrypt("x", Key, "toolongiv").ok);          // iv size
}

TEST(CryptoTest, Base64IsStandardAndStrict) {
    EXPECT_EQ(Crypto::Base64Encode("\xfb\xff"), "+/8=");
    EXPECT_EQ(Crypto::Base64Encode(""), "");
    auto ok = Crypto::Base64Decode("+/8=\n");
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.data, "\xfb\xff");

    EXPECT_FALSE(Crypto::Base64Decode("+/8").ok);  // incomplete group
    EXPECT_FALSE(Crypto::Base64Decode("ab$d").ok); // outside the alphabet
    EXPECT_FALSE(Crypto::Base64Decode("-_8=").ok); // the url alphabet is not standard
}

TEST(CryptoTest, ByteOrderMark) {
    EXPECT_EQ(Crypto::WithUtf8Bom("abc"), "\xEF\xBB\xBF"
                                          "abc");
    EXPECT_EQ(Crypto::StripUtf8Bom("\xEF\xBB\xBF"
                                   "abc"),
              "abc");
    EXPECT_EQ(Crypto::StripUtf8Bom("abc"), "abc");
    EXPECT_EQ(Crypto::StripUtf8Bom("\xEF\xBB"), "\xEF\xBB"); // a partial mark is text
}
