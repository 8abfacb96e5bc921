/*
 * Compares loaded tables with the rules the game expects of them and collects a message for each
 * breach instead of stopping at the first. CheckTables builds a Checker for one call, and its Run
 * goes through the sheets in a fixed order. The unit sheet must come first, because the line-up
 * checks look ids up in the set it fills. Rows turns a sheet into typed record pointers, and Error
 * adds file, line and field to a message. A sheet absent from the set reads as an empty one, so it
 * shows up through the rules that demand certain rows.
 */
#include "TableCheck.h"

#include <set>

#include <fmt/format.h>

#include "config/ConfigData.h"
#include "pool/PoolType.h"

namespace tablegen {
namespace {

constexpr int kMonsterLV = 50;    // highest dragon id
constexpr int kBossLV = 100;      // highest warrior id
constexpr int kMaxLevel = 230;    // highest player level
constexpr int kMaxGoldValue = 60; // highest purchase level
constexpr size_t kSpawnPoints = 15;

class Checker {
public:
    explicit Checker(const TableSet& tables) : tables_(tables) {}

    std::vector<std::string> Run() {
        // Must stay ahead of both CheckLineUps calls: with monsterIds_ still empty, every unit
        // they name would be reported as unknown.
        CheckMonsters();
        CheckLineUps("pvelevel", true);
        CheckLineUps("pvplevel", false);
        CheckCosts();
        CheckScenes();
        CheckTips();
        // Moves the messages out, so a Checker is good for one Run.
        return std::move(errors_);
    }

private:
    // The cast has no run-time check: T must be the record type stored under that sheet name. The
    // pointers refer into tables_, so they stay valid as long as the caller's set is unchanged.
    template <class T>
    std::vector<std::pair<const Row*, const T*>> Rows(const std::string& sheet) {
        std::vector<std::pair<const Row*, const T*>> out;
        auto it = tables_.find(sheet);
        if (it == tables_.end()) return out;
        for (const Row& row : it->second.rows)
            out.emplace_back(&row, static_cast<const T*>(row.record.get()));
        return out;
    }
    // Falls back to the bare sheet name, so a message about a sheet that was not loaded still
    // names something.
    std::string File(const std::string& sheet) {
        auto it = tables_.find(sheet);
        return it == tables_.end() ? sheet : it->second.file;
    }
    void Error(const std::string& sheet, int line, std::string_view field, const std::string& message) {
        errors_.push_back(fmt::format("{}:{}: {}: {}", File(sheet), line, field, message));
    }

    void CheckMonsters() {
        const std::string sheet = "monsterinfo";
        auto rows = Rows<MonsterConfig>(sheet);
        std::map<int, const Row*> lines;
        for (auto [row, m] : rows) {
            // emplace keeps the first row of an id, so a second and a third repeat both cite the
            // line where the id first stood.
            if (!lines.emplace(m->id, row).second)
                Error(sheet, row->line, "id",
                      fmt::format("the id {} repeats line {}", m->id, lines[m->id]->line));
            if (m->id < 1) Error(sheet, row->line, "id", fmt::format("the id {} is below 1", m->id));
            // Matters for .bytes input, where the leading key is stored apart from the fields and
            // can disagree with them. Rows whose key holds no int are passed over.
            if (std::get_if<int32_t>(&row->key) && std::get<int32_t>(row->key) != m->id)
                Error(sheet, row->line, "id",
                      fmt::format("the leading key {} differs", std::get<int32_t>(row->key)));
            auto pool = PoolTypeFromName(m->poolType);
            if (!pool)
                Error(sheet, row->line, "poolType",
                      fmt::format("'{}' is not a PoolType member", m->poolType));
            else if (*pool == PoolType::None)
                Error(sheet, row->line, "poolType", "None supplies no object");
            if (m->bloodValue < 1) Error(sheet, row->line, "bloodValue", "a unit needs health of at least 1");
            // The negated form also rejects a NaN, which compares false with everything.
            if (!(m->scale > 0)) Error(sheet, row->line, "scale", "the scale must be above 0");
            if (m->attackType != 1 && m->attackType != 2)
                Error(sheet, row->line, "attackType",
                      fmt::format("{} is neither 1 (melee) nor 2 (ranged)", m->attackType));
            if (m->id >= 1 && m->id <= kMonsterLV && m->attackType != 1)
                Error(sheet, row->line, "attackType", "dragons (ids 1-50) attack in melee (1)");
            if (m->id > kMonsterLV && m->id <= kBossLV && m->attackType != 2)
                Error(sheet, row->line, "attackType", "warriors (ids 51-100) attack from range (2)");
        }
        CheckFamily(sheet, rows, 1, kMonsterLV, "dragon");
        CheckFamily(sheet, rows, kMonsterLV + 1, kBossLV, "warrior");
        // Ids of rows with other errors go in too, so one bad unit row does not cause further
        // messages in each line-up that uses it.
        for (auto [row, m] : rows)
            monsterIds_.insert(m->id);
    }

    /// The family's ids form one chain from its lowest id, linked by nextLevelId, ending in -1.
    void CheckFamily(const std::string& sheet,
                     const std::vector<std::pair<const Row*, const MonsterConfig*>>& rows, int first,
                     int last, std::string_view family) {
        // Ordered by id and limited to first..last. Of a repeated id only the first row takes part
        // in the chain; the repeat itself has its message from CheckMonsters.
        std::map<int, std::pair<const Row*, const MonsterConfig*>> members;
        for (auto entry : rows)
            if (entry.second->id >= first && entry.second->id <= last)
                members.emplace(entry.second->id, entry);
        if (members.empty()) {
            Error(sheet, 1, "id", fmt::format("there is no {} (ids {}-{})", family, first, last));
            return;
        }
        // Looks at each link on its own, on the chain or not. For the dragons (1-50), a link to 51
        // leaves the family, while a link to 7 with no row 7 is a missing unit.
        for (auto& [id, entry] : members) {
            int next = entry.second->nextLevelId;
            if (next != -1 && (next < first || next > last))
                Error(sheet, entry.first->line, "nextLevelId",
                      fmt::format("{} leads out of the {} family (ids {}-{})", next, family, first, last));
            else if (next != -1 && !members.count(next))
                Error(sheet, entry.first->line, "nextLevelId", fmt::format("{} is not in the table", next));
        }
        if (!members.count(first)) {
            Error(sheet, 1, "id", fmt::format("the {} chain must start at id {}", family, first));
            return;
        }
        std::set<int> seen;
        int id = first;
        const Row* lastRow = members[first].first;
        // Ends for any input, since each pass adds a new id to seen or returns. With 1 -> 2 -> 3
        // -> 2, the second visit to 2 fails to insert, and the loop is reported on the row of id
        // 2.
        while (id != -1) {
            auto it = members.find(id);
            // Returning here also skips the search for unreached ids below. After a broken link
            // every later member would count as unreached, which would bury the one real cause.
            if (it == members.end()) return; // reported above
            if (!seen.insert(id).second) {
                Error(sheet, it->second.first->line, "nextLevelId",
                      fmt::format("the {} chain loops at id {}", family, id));
                return;
            }
            lastRow = it->second.first;
            id = it->second.second->nextLevelId;
        }
        // Reached only when the walk ended at -1. With 1 -> 3 -> -1 and a row for 2, id 2 is
        // reported here: its own link may be fine, but nothing leads to it.
        for (auto& [mid, entry] : members)
            if (!seen.count(mid))
                Error(sheet, entry.first->line, "nextLevelId",
                      fmt::format("id {} is not on the {} chain from id {}", mid, family, first));
        (void)lastRow;
    }

    // Both sheets share the row checks; `campaign` picks the rule for the keys. Campaign levels
    // must cover 1 to kMaxLevel, while match keys must run from 1 without a gap, however many
    // there are.
    void CheckLineUps(const std::string& sheet, bool campaign) {
        auto rows = Rows<BossConfig>(sheet);
        std::map<int, const Row*> keys;
        for (auto [row, b] : rows) {
            if (!keys.emplace(b->levelId, row).second)
                Error(sheet, row->line, "levelId",
                      fmt::format("the key {} repeats line {}", b->levelId, keys[b->levelId]->line));
            // An upper limit only: a shorter list passes.
            if (b->bossArr.size() > kSpawnPoints)
                Error(sheet, row->line, "bossArr",
                      fmt::format("{} entries, more than the {} spawn points", b->bossArr.size(),
                                  kSpawnPoints));
            for (size_t i = 0; i < b->bossArr.size(); ++i) {
                int id = b->bossArr[i];
                // -1 names no unit and is not looked up. The index in the message below counts
                // from 0.
                if (id == -1) continue;
                if (!monsterIds_.count(id))
                    Error(sheet, row->line, "bossArr",
                          fmt::format("entry {} names unit {} which is not in monsterinfo", i, id));
            }
        }
        if (campaign) {
            for (int level = 1; level <= kMaxLevel; ++level)
                if (!keys.count(level))
                    Error(sheet, 1, "levelId", fmt::format("level {} has no line-up", level));
        } else {
            if (keys.empty()) Error(sheet, 1, "levelId", "there is no match line-up");
            // The map counts distinct keys, so repeats do not raise n. If n distinct keys include
            // all of 1..n, there can be no others. Keys 1, 2 and 4 give n = 3, and 3 is reported
            // missing.
            int n = static_cast<int>(keys.size());
            for (int k = 1; k <= n; ++k)
                if (!keys.count(k))
                    Error(sheet, 1, "levelId",
                          fmt::format("the match keys must run 1..{}: {} is missing", n, k));
        }
    }

    void CheckCosts() {
        const std::string sheet = "cost";
        auto rows = Rows<MonsterCostConfig>(sheet);
        std::set<int> levels;
        for (auto [row, c] : rows) {
            if (c->levelId < 1 || c->levelId > kMaxGoldValue)
                Error(sheet, row->line, "levelId",
                      fmt::format("{} is outside the purchase levels 1-{}", c->levelId, kMaxGoldValue));
            // A level outside the range is recorded as well, which does no harm: the loop at the
            // end asks only for 1 to kMaxGoldValue.
            if (!levels.insert(c->levelId).second)
                Error(sheet, row->line, "levelId", fmt::format("{} repeats", c->levelId));
            if (!(c->attackCost > 0)) Error(sheet, row->line, "attackCost", "a price must be above 0");
            if (!(c->longCost > 0)) Error(sheet, row->line, "longCost", "a price must be above 0");
        }
        for (int level = 1; level <= kMaxGoldValue; ++level)
            if (!levels.count(level))
                Error(sheet, 1, "levelId", fmt::format("purchase level {} has no price row", level));
    }

    void CheckScenes() {
        const std::string sheet = "platform";
        std::set<int> ids;
        for (auto [row, s] : Rows<SceneConfig>(sheet)) {
            if (!ids.insert(s->sceneId).second)
                Error(sheet, row->line, "sceneId", fmt::format("{} repeats", s->sceneId));
            if (s->templatePath.empty())
                Error(sheet, row->line, "templatePath", "the backdrop template is missing");
            if (s->attributeType < 0 || s->attributeType > 3)
                Error(sheet, row->line, "attributeType",
                      fmt::format("{} is not 0, 1, 2 or 3", s->attributeType));
        }
        // These four scenes must exist; further ids are allowed.
        for (int id : {2, 3, 4, 5})
            if (!ids.count(id)) Error(sheet, 1, "sceneId", fmt::format("scene {} is missing", id));
    }

    void CheckTips() {
        const std::string sheet = "dialog";
        std::set<int> ids, types;
        for (auto [row, t] : Rows<TipConfig>(sheet)) {
            if (!ids.insert(t->id).second) Error(sheet, row->line, "id", fmt::format("{} repeats", t->id));
            if (t->type < 1 || t->type > 3)
                Error(sheet, row->line, "type", fmt::format("{} is not a tip group (1, 2 or 3)", t->type));
            if (t->tip.empty()) Error(sheet, row->line, "tip", "the tip text is empty");
            types.insert(t->type);
        }
        // Each group needs at least one tip, whatever the number of rows.
        for (int type : {1, 2, 3})
            if (!types.count(type)) Error(sheet, 1, "type", fmt::format("there is no tip of type {}", type));
    }

    // Held by reference, so the set must outlive the Checker.
    const TableSet& tables_;
    // Filled at the end of CheckMonsters and read by CheckLineUps.
    std::set<int> monsterIds_;
    std::vector<std::string> errors_;
};

} // namespace

std::vector<std::string> CheckTables(const TableSet& tables) {
    return Checker(tables).Run();
}

} // namespace tablegen
