/*
 * Follows config tables from raw bytes to the consumer. The first tests pass bytes straight to
 * SetConfigData and inspect the stored table; the last ones write files into a temporary streaming
 * assets folder, register a consumer and step the fixture until the download pass has delivered.
 * Record types defined here cover string keys, a missing key and base types that registration
 * refuses.
 */
#include <gtest/gtest.h>

#include "config/ConfigureManager.h"
#include "config/MonsterCostConfig.h"
#include "config/PVPConfig.h"
#include "config/TableBytes.h"
#include "config/TipConfig.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "net/NetFixture.h"
#include "net/WebRequestCtrl.h"

using testing_support::AsText;
using testing_support::TableBytes;

namespace {

// The long cost is derived from the attack cost; fields not set here keep their defaults.
MonsterCostConfig Cost(int level, float attack) {
    MonsterCostConfig c;
    c.levelId = level;
    c.attackCost = attack;
    c.longCost = attack * 2;
    return c;
}

// A record keyed by a string.
class Named : public ConfigureBaseStruct {
public:
    std::string name;
    int32_t value = 0;
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType() {
        // A function-local static is built on first use, so the base type it points to exists by
        // then whatever the order of initialisation. PrimeKeyAttribute marks the field whose type
        // decides how the leading key is read, here as a string.
        static const RecordType type(
            "Named", &ConfigureBaseStruct::StaticType(), {{"named", "Test.xlsx"}},
            {CONFIG_FIELD(Named, name, PrimeKeyAttribute{}), CONFIG_FIELD(Named, value)},
            RecordType::FactoryOf<Named>());
        return type;
    }
};

// A record without a key field.
class Keyless : public ConfigureBaseStruct {
public:
    int32_t value = 0;
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType() {
        // No field carries PrimeKeyAttribute, so there is no type by which a key could be read.
        static const RecordType type("Keyless", &ConfigureBaseStruct::StaticType(),
                                     {{"keyless", "Test.xlsx"}}, {CONFIG_FIELD(Keyless, value)},
                                     RecordType::FactoryOf<Keyless>());
        return type;
    }
};

// Has no base at all. Like the two types below it has no factory, which is enough because they are
// only offered for registration and never decoded.
const RecordType& PlainClass() {
    static const RecordType type("PlainClass", nullptr, {}, {}, nullptr);
    return type;
}
const RecordType& ViaPlainClass() {
    // Has a table entry like a real record, but its chain of bases ends at PlainClass.
    static const RecordType type("ViaPlainClass", &PlainClass(), {{"via", "Test.xlsx"}}, {}, nullptr);
    return type;
}
const RecordType& ThreeSteps() {
    // Its direct base, PVPConfig, is accepted, yet this type is refused: deriving from an accepted
    // type is not enough.
    static const RecordType type("ThreeSteps", &PVPConfig::StaticType(), {{"three", "Test.xlsx"}}, {},
                                 nullptr);
    return type;
}

// The key must be present and the table must hold MonsterCostConfig records; neither the lookup
// nor the cast is checked.
const MonsterCostConfig& CostAt(const ConfigTable& t, int key) {
    return static_cast<const MonsterCostConfig&>(**t.Find(key));
}

class ConfigureManagerTest : public testing_support::NetFixture {
protected:
    // Must be set before a test registers anything, since the config files are looked up below
    // this folder.
    void SetUp() override { engine::Application::SetStreamingAssetsPath(dir.str()); }
    // Puts the built assets back, so the temporary folder does not stay the setting after the
    // test.
    void TearDown() override {
        engine::Application::SetStreamingAssetsPath(DRAGONS_BUILD_ASSETS_DIR "/StreamingAssets");
    }

    ConfigureManager* manager = ConfigureManager::Instance();
};

} // namespace

TEST_F(ConfigureManagerTest, RepeatedKeysKeepTheLastRecordInFirstPosition) {
    auto a = Cost(1, 1), b = Cost(2, 2), c = Cost(1, 3);
    // The third record reuses key 1. It replaces the first one in its place, so the table has two
    // entries, still begins with key 1, and the attack cost there is 3 instead of 1.
    ByteArray file = TableBytes({{1, &a}, {2, &b}, {1, &c}});
    manager->SetConfigData(file, MonsterCostConfig::StaticType(), "cost");
    const ConfigTable* t = manager->GetTable("cost");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 2u);
    EXPECT_EQ(std::get<int32_t>(t->begin()->first), 1);
    EXPECT_EQ(CostAt(*t, 1).attackCost, 3);
}

TEST_F(ConfigureManagerTest, TheLeadingKeyIsTheStoreKey) {
    auto a = Cost(9, 1);
    // The key ahead of the record is 4 while the record's own levelId is 9. The table files it
    // under 4 and leaves the 9 untouched.
    ByteArray file = TableBytes({{4, &a}});
    manager->SetConfigData(file, MonsterCostConfig::StaticType(), "cost");
    EXPECT_EQ(CostAt(*manager->GetTable("cost"), 4).levelId, 9);
}

TEST_F(ConfigureManagerTest, FilesWithoutRecordsStoreNoTable) {
    // The counts are 0 and -1. Neither stores an empty table: GetTable answers null, the same as
    // for a name that was never loaded.
    for (ByteArray file : {ByteArray{0, 0}, ByteArray{0xFF, 0xFF}}) {
        manager->SetConfigData(file, MonsterCostConfig::StaticType(), "cost");
        EXPECT_EQ(manager->GetTable("cost"), nullptr);
    }
}

TEST_F(ConfigureManagerTest, AShortFileKeepsTheRecordsBeforeTheFault) {
    auto a = Cost(1, 1), b = Cost(2, 2), c = Cost(3, 3);
    ByteArray file = TableBytes({{1, &a}, {2, &b}, {3, &c}});
    // Cuts into the third record. The read that fails still has bytes in front of it, hence the
    // bounds error and not the one for a read at the end.
    file.resize(file.size() - 2);
    EXPECT_THROW(manager->SetConfigData(file, MonsterCostConfig::StaticType(), "cost"),
                 IndexOutOfRangeException);
    // Records are kept as they are decoded, so the two complete ones stay in the store although
    // the call threw.
    EXPECT_EQ(manager->GetTable("cost")->size(), 2u);
}

TEST_F(ConfigureManagerTest, StringKeysAndMissingKeys) {
    Named n;
    n.name = "gold";
    n.value = 5;
    // Built by hand in the file layout: the count, then the leading key, then the serialized
    // record.
    ByteArray file = BitConverterEx::GetBytes(int16_t{1});
    BitConverterEx::Append(file, std::string_view("gold"));
    ReflectionUtil::SerializeTo(n, file);
    manager->SetConfigData(file, Named::StaticType(), "named");
    EXPECT_TRUE(manager->GetTable("named")->Contains(std::string("gold")));

    Keyless k;
    ByteArray keyless = BitConverterEx::GetBytes(int16_t{1});
    ReflectionUtil::SerializeTo(k, keyless);
    // Starts at 2 to skip the count, which is where the first record's key would be.
    BitConverterEx c(keyless, 2);
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(ConfigureManager::GetPrimkeyObj(Keyless::StaticType(), c)));
    EXPECT_EQ(c.index, 2); // nothing read for the key
    // The empty key is refused before anything is stored under the name.
    EXPECT_THROW(manager->SetConfigData(keyless, Keyless::StaticType(), "keyless"), std::invalid_argument);
    EXPECT_EQ(manager->GetTable("keyless"), nullptr);
}

TEST_F(ConfigureManagerTest, OnlyRecordTypesAreAccepted) {
    struct Case {
        const RecordType* type;
        bool accepted;
    };
    for (Case c : {Case{&MonsterCostConfig::StaticType(), true}, Case{&PVPConfig::StaticType(), true},
                   Case{&ViaPlainClass(), false}, Case{&ThreeSteps(), false}, Case{&PlainClass(), false}}) {
        // One capture per case, so a refused type's error line cannot show up in the next case.
        engine::LogCapture log;
        // The type check happens inside this call; no step is taken before the log is read. The
        // error line names the type that was offered, not its base.
        manager->RegisterConfigure(*c.type, nullptr);
        if (c.accepted)
            EXPECT_TRUE(log.Errors().empty()) << c.type->Name();
        else
            EXPECT_EQ(log.Errors(), std::vector<std::string>{"the configStruct base is not " +
                                                             std::string(c.type->Name())});
    }
}

TEST_F(ConfigureManagerTest, LoadsThroughTheDownloadPassAndThenAnswersAtOnce) {
    auto a = Cost(1, 1), b = Cost(2, 2);
    // The file has to be in place before the registration that starts its download.
    dir.Write("Config/cost.bytes", AsText(TableBytes({{1, &a}, {2, &b}})));
    std::vector<const ConfigTable*> seen;
    ConfigCallBack consumer = [&](const ConfigTable& t) { seen.push_back(&t); };
    manager->RegisterConfigure(MonsterCostConfig::StaticType(), consumer);
    // The first registration returns before the table is there, so a consumer cannot count on
    // being called at once.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0]->size(), 2u);
    // Now the table is stored, and the consumer runs inside the call, without a step. It gets the
    // same table object, so nothing was decoded again.
    manager->RegisterConfigure(MonsterCostConfig::StaticType(), consumer);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(ConfigureManagerTest, TwoEarlyRegistrationsShareOneDownloadAndDecodeTwice) {
    auto a = Cost(1, 1);
    dir.Write("Config/cost.bytes", AsText(TableBytes({{1, &a}})));
    std::vector<const ConfigureBaseStruct*> records;
    ConfigCallBack consumer = [&](const ConfigTable& t) { records.push_back(t.Find(1)->get()); };
    manager->RegisterConfigure(MonsterCostConfig::StaticType(), consumer);
    // Registered before the first download has finished, so no stored table can answer it. Both
    // wait for the one asset entry, and each delivery decodes the bytes anew, which is why the
    // record addresses differ.
    manager->RegisterConfigure(MonsterCostConfig::StaticType(), consumer);
    ASSERT_TRUE(StepUntil([&] { return records.size() == 2; }));
    EXPECT_NE(records[0], records[1]);
    EXPECT_EQ(WebRequestCtrl::Instance()->assetDic.size(), 1u);
}

TEST_F(ConfigureManagerTest, ABrokenFileIsOneErrorLineAndTheConsumerIsNotCalled) {
    auto a = Cost(1, 1), b = Cost(2, 2);
    ByteArray file = TableBytes({{1, &a}, {2, &b}});
    // The low byte of the count, so 2 becomes 3. The third record would start exactly at the end
    // of the data, which gives the short-of-bytes message seen in the error line.
    file[1] = 3; // claims a third record
    dir.Write("Config/cost.bytes", AsText(file));
    engine::LogCapture log;
    int calls = 0;
    manager->RegisterConfigure(MonsterCostConfig::StaticType(), [&](const ConfigTable&) { ++calls; });
    ASSERT_TRUE(StepUntil([&] { return !log.Errors().empty(); }));
    // Keeps stepping for a moment, so a late consumer call or a second error line would be caught.
    StepFor(0.05);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the config file is broken " + dir.str() +
                                                     "/Config/cost.bytes: 字节数组不足！"});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(manager->GetTable("cost")->size(), 2u);
}

TEST_F(ConfigureManagerTest, MissingAndEmptyFilesNeverReachTheConsumer) {
    // The length is given because a C string would end at the first zero byte. This file holds a
    // count of 0; the cost file is not written at all, which makes it the missing one.
    dir.Write("Config/dialog.bytes", std::string("\0\0", 2));
    engine::LogCapture log;
    int calls = 0;
    manager->RegisterConfigure(MonsterCostConfig::StaticType(), [&](const ConfigTable&) { ++calls; });
    manager->RegisterConfigure(TipConfig::StaticType(), [&](const ConfigTable&) { ++calls; });
    // No callback will come to wait for, so the empty download list serves as the sign that both
    // requests are over.
    ASSERT_TRUE(StepUntil([&] { return WebRequestCtrl::Instance()->assetList.empty(); }));
    StepFor(0.05);
    EXPECT_EQ(calls, 0);
    // Neither case is logged, so a consumer that is never called is the only trace of a missing
    // file.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(manager->GetTable("cost"), nullptr);
    EXPECT_EQ(manager->GetTable("dialog"), nullptr);
}
