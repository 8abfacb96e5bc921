/*
 * Gives pooled kinds their fixed numbers and converts between number and name. The values run from
 * 0 to 61 without a gap and kNames lists the names in the same order, so a value is also its
 * name's index, and both conversions rest on that. A new kind goes at the end of both, with the
 * array size raised by one.
 */
#pragma once
// Kinds of pooled scene objects. The pool asset stores the numbers and unit
// configurations name the members, so both the values and the names are fixed.

#include <array>
#include <optional>
#include <string_view>

// The number does not follow from the name alone: Enemy1 is 2 while Enemy2 to Enemy24 are 6 to 28,
// and Player1 is 1 while Player2 to Player24 are 29 to 51.
enum class PoolType : int {
    None = 0,
    Player1 = 1,
    Enemy1 = 2,
    Equip = 3,
    Platform = 4,
    SpereObj = 5,
    Enemy2 = 6,
    Enemy3 = 7,
    Enemy4 = 8,
    Enemy5 = 9,
    Enemy6 = 10,
    Enemy7 = 11,
    Enemy8 = 12,
    Enemy9 = 13,
    Enemy10 = 14,
    Enemy11 = 15,
    Enemy12 = 16,
    Enemy13 = 17,
    Enemy14 = 18,
    Enemy15 = 19,
    Enemy16 = 20,
    Enemy17 = 21,
    Enemy18 = 22,
    Enemy19 = 23,
    Enemy20 = 24,
    Enemy21 = 25,
    Enemy22 = 26,
    Enemy23 = 27,
    Enemy24 = 28,
    Player2 = 29,
    Player3 = 30,
    Player4 = 31,
    Player5 = 32,
    Player6 = 33,
    Player7 = 34,
    Player8 = 35,
    Player9 = 36,
    Player10 = 37,
    Player11 = 38,
    Player12 = 39,
    Player13 = 40,
    Player14 = 41,
    Player15 = 42,
    Player16 = 43,
    Player17 = 44,
    Player18 = 45,
    Player19 = 46,
    Player20 = 47,
    Player21 = 48,
    Player22 = 49,
    Player23 = 50,
    Player24 = 51,
    Arrow = 52,
    Boss1 = 53,
    Boss2 = 54,
    Boss3 = 55,
    Boss4 = 56,
    Boss5 = 57,
    Boss6 = 58,
    Boss7 = 59,
    Boss8 = 60,
    Boss9 = 61,
};

namespace pooltype_detail {
// Too many names fail to compile, but too few leave empty entries at the end, which an empty name
// would then match.
inline constexpr std::array<std::string_view, 62> kNames = {
    "None",     "Player1",  "Enemy1",   "Equip",    "Platform", "SpereObj", "Enemy2",   "Enemy3",
    "Enemy4",   "Enemy5",   "Enemy6",   "Enemy7",   "Enemy8",   "Enemy9",   "Enemy10",  "Enemy11",
    "Enemy12",  "Enemy13",  "Enemy14",  "Enemy15",  "Enemy16",  "Enemy17",  "Enemy18",  "Enemy19",
    "Enemy20",  "Enemy21",  "Enemy22",  "Enemy23",  "Enemy24",  "Player2",  "Player3",  "Player4",
    "Player5",  "Player6",  "Player7",  "Player8",  "Player9",  "Player10", "Player11", "Player12",
    "Player13", "Player14", "Player15", "Player16", "Player17", "Player18", "Player19", "Player20",
    "Player21", "Player22", "Player23", "Player24", "Arrow",    "Boss1",    "Boss2",    "Boss3",
    "Boss4",    "Boss5",    "Boss6",    "Boss7",    "Boss8",    "Boss9",
};
} // namespace pooltype_detail

/// The member's exact name; empty for a value outside the enumeration.
constexpr std::string_view PoolTypeName(PoolType type) {
    // Checked as a signed int because a cast from a stored number can give any value: 61 gives
    // Boss9, 62 and -1 give an empty name.
    int v = static_cast<int>(type);
    return v >= 0 && v < static_cast<int>(pooltype_detail::kNames.size()) ? pooltype_detail::kNames[v]
                                                                          : std::string_view();
}

/// The member with exactly this name, if there is one.
constexpr std::optional<PoolType> PoolTypeFromName(std::string_view name) {
    // The match is case-sensitive. The text None finds PoolType::None, which differs from no
    // result.
    for (size_t i = 0; i < pooltype_detail::kNames.size(); ++i)
        if (pooltype_detail::kNames[i] == name) return static_cast<PoolType>(i);
    return std::nullopt;
}
