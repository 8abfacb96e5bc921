/*
 * Checks that records come back unchanged from ReflectionUtil::Serialize and Deserialize and that
 * their bytes follow the table layout: numbers high byte first, fields in the order the record
 * type lists them, and a two-byte length or count before strings and arrays. The round-trip tests
 * fill a record, serialize it, then read it through a BitConverterEx whose index moves along the
 * buffer as fields are consumed. AllKinds covers the kinds of field, while the config types pin
 * down real layouts and keys.
 */
#include <gtest/gtest.h>

#include "config/BossConfig.h"
#include "config/ConfigureManager.h"
#include "config/MonsterConfig.h"
#include "config/MonsterCostConfig.h"
#include "config/PVPConfig.h"
#include "config/ReflectionUtil.h"
#include "config/TipConfig.h"

namespace {

// The one-byte underlying type accounts for the single byte a tint adds to the 63 counted in the
// round-trip test.
enum class Tint : uint8_t { Red = 1, Blue = 200 };

// A record with a field of every supported kind, plus one that is skipped.
class AllKinds : public ConfigureBaseStruct {
public:
    uint8_t b = 0;
    bool flag = false;
    int16_t s = 0;
    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    double d = 0;
    std::string str;
    Tint tint = Tint::Red;
    std::vector<std::string> strs;
    ByteArray bytes;
    std::vector<int32_t> ints;
    std::vector<float> skipped; // float arrays are not a record field type
    std::vector<bool> bools;

    const RecordType& GetType() const override { return StaticType(); }
    // The type is built on the first call and shared by later ones. The order of the CONFIG_FIELD
    // entries is the order in which values are written and read, so moving an entry changes the
    // bytes.
    static const RecordType& StaticType() {
        static const RecordType type(
            "AllKinds", &ConfigureBaseStruct::StaticType(), {{"allkinds", "Test.xlsx"}},
            {CONFIG_FIELD(AllKinds, b), CONFIG_FIELD(AllKinds, flag), CONFIG_FIELD(AllKinds, s),
             CONFIG_FIELD(AllKinds, i, PrimeKeyAttribute{}), CONFIG_FIELD(AllKinds, l),
             CONFIG_FIELD(AllKinds, f), CONFIG_FIELD(AllKinds, d), CONFIG_FIELD(AllKinds, str),
             CONFIG_FIELD(AllKinds, tint), CONFIG_FIELD(AllKinds, strs), CONFIG_FIELD(AllKinds, bytes),
             CONFIG_FIELD(AllKinds, ints), CONFIG_FIELD(AllKinds, skipped), CONFIG_FIELD(AllKinds, bools)},
            RecordType::FactoryOf<AllKinds>());
        return type;
    }
};

// The views do not own their text, so the names held by the record type must outlive the returned
// vector.
std::vector<std::string_view> Names(const RecordType& t) {
    std::vector<std::string_view> out;
    for (const auto& f : t.Fields())
        out.push_back(f.name);
    return out;
}

} // namespace

TEST(ReflectionUtilTest, CostRecordIsTheSixteenByteExample) {
    MonsterCostConfig cost;
    cost.levelId = 3;
    cost.attackCost = 10.5f;
    cost.longCost = 12;
    // A stored record begins with its key, and the fields then repeat it as levelId, which is why
    // 3 appears twice. Four key bytes, four for levelId and four for each float make 16.
    ByteArray file = BitConverterEx::GetBytes(int32_t{3});
    ByteArray fields = ReflectionUtil::Serialize(cost);
    file.insert(file.end(), fields.begin(), fields.end());
    EXPECT_EQ(file, (ByteArray{0, 0, 0, 3, 0, 0, 0, 3, 0x41, 0x28, 0, 0, 0x41, 0x40, 0, 0}));

    BitConverterEx c(file, 0);
    // Reading the key moves the index from 0 to 4, where the fields start, so this must come
    // before Deserialize on the same converter.
    EXPECT_EQ(std::get<int32_t>(ConfigureManager::GetPrimkeyObj(MonsterCostConfig::StaticType(), c)), 3);
    MonsterCostConfig read;
    ReflectionUtil::Deserialize(read, c);
    EXPECT_EQ(read.levelId, 3);
    EXPECT_EQ(read.attackCost, 10.5f);
    EXPECT_EQ(read.longCost, 12.0f);
    EXPECT_EQ(c.index, 16);
}

TEST(ReflectionUtilTest, FieldSequencesFollowTheTableLayout) {
    EXPECT_EQ(Names(MonsterConfig::StaticType()),
              (std::vector<std::string_view>{"id", "monsterIconName", "nextLevelId", "poolType", "bloodValue",
                                             "attackType", "reduceValue", "dropGold", "scale", "iconName"}));
    // The match record only inherits: its sequence and key are the level line-up's.
    EXPECT_EQ(Names(PVPConfig::StaticType()), (std::vector<std::string_view>{"levelId", "bossArr"}));
    EXPECT_EQ(ConfigureManager::FindPrimkeyByType(PVPConfig::StaticType())->name, "levelId");
    // The declared size does not pad the record: an empty bossArr is written as a zero count and
    // nothing more, as the test for absent arrays shows.
    EXPECT_EQ(BossConfig::StaticType().Fields()[1].arraySize, 15);
    EXPECT_EQ(PVPConfig::StaticType().GetExcelInfo()->Sheet, "pvplevel");
    EXPECT_EQ(TipConfig::StaticType().GetExcelInfo()->WorkBook, "Config.xlsx");
    // A type without a key field gives null, so callers can tell it apart from a keyed one.
    EXPECT_EQ(ConfigureManager::FindPrimkeyByType(ConfigureBaseStruct::StaticType()), nullptr);
}

TEST(ReflectionUtilTest, EveryFieldKindRoundTripsAndUnsupportedFieldsAreSkipped) {
    AllKinds a;
    // The values strain their types: 250 does not fit a signed byte, the int64 needs more than 32
    // bits, and the one-character string takes three UTF-8 bytes.
    a.b = 250;
    a.flag = true;
    a.s = -5;
    a.i = 42;
    a.l = -1234567890123;
    a.f = 0.1f;
    a.d = 1e300;
    a.str = "龙";
    a.tint = Tint::Blue;
    a.strs = {"x", "yz"};
    a.bytes = {1, 2, 3};
    a.ints = {-1, 7};
    a.skipped = {1.5f};
    a.bools = {true, false, true};
    ByteArray bytes = ReflectionUtil::Serialize(a);
    // 1+1+2+4+8+4+8 + (2+3) + 1 + (2+3+4) + (2+3) + (2+8) + (2+3): the float array writes nothing.
    EXPECT_EQ(bytes.size(), 63u);

    BitConverterEx c(bytes, 0);
    AllKinds b;
    // Filled beforehand so the last check can tell a field that was skipped from one that was
    // reset to empty.
    b.skipped = {9.0f};
    ReflectionUtil::Deserialize(b, c);
    // Ending exactly at the buffer size shows that reading consumed as many bytes as writing
    // produced.
    EXPECT_EQ(static_cast<size_t>(c.index), bytes.size());
    EXPECT_EQ(b.b, 250);
    EXPECT_TRUE(b.flag);
    EXPECT_EQ(b.s, -5);
    EXPECT_EQ(b.i, 42);
    EXPECT_EQ(b.l, -1234567890123);
    EXPECT_EQ(b.f, 0.1f);
    EXPECT_EQ(b.d, 1e300);
    EXPECT_EQ(b.str, "龙");
    EXPECT_EQ(b.tint, Tint::Blue);
    EXPECT_EQ(b.strs, a.strs);
    EXPECT_EQ(b.bytes, a.bytes);
    EXPECT_EQ(b.ints, a.ints);
    EXPECT_EQ(b.bools, a.bools);
    EXPECT_EQ(b.skipped, std::vector<float>{9.0f});
}

TEST(ReflectionUtilTest, AbsentStringsAndArraysReadAsEmpty) {
    BossConfig boss;
    boss.levelId = 7;
    TipConfig tip;
    tip.id = 1;
    tip.type = 2;
    ByteArray bossBytes = ReflectionUtil::Serialize(boss), tipBytes = ReflectionUtil::Serialize(tip);
    // The last two bytes are the zero count of bossArr. In the tip record the zero length of the
    // text sits between the four bytes of id and the four of type.
    EXPECT_EQ(bossBytes, (ByteArray{0, 0, 0, 7, 0, 0}));
    EXPECT_EQ(tipBytes, (ByteArray{0, 0, 0, 1, 0, 0, 0, 0, 0, 2}));

    BossConfig readBoss;
    // Old contents are put in first, so an empty result proves that a zero count clears the field
    // instead of leaving it alone.
    readBoss.bossArr = {1, 2};
    BitConverterEx c(bossBytes, 0);
    ReflectionUtil::Deserialize(readBoss, c);
    EXPECT_TRUE(readBoss.bossArr.empty());
    TipConfig readTip;
    readTip.tip = "old";
    BitConverterEx t(tipBytes, 0);
    ReflectionUtil::Deserialize(readTip, t);
    EXPECT_TRUE(readTip.tip.empty());
    EXPECT_EQ(readTip.type, 2);
}

TEST(ReflectionUtilTest, ShortRecordThrows) {
    MonsterConfig m;
    m.monsterIconName = "a";
    ByteArray bytes = ReflectionUtil::Serialize(m);
    // The cut falls in the last fields of the record, so the reader runs out of bytes there and
    // has to throw instead of returning a half-filled record as if it were complete.
    bytes.resize(bytes.size() - 3);
    BitConverterEx c(bytes, 0);
    MonsterConfig read;
    EXPECT_ANY_THROW(ReflectionUtil::Deserialize(read, c));
}
