#include "bot/Choices.h"

#include <algorithm>

namespace bot {

namespace {

/// Frames the bot waits on the result screen for the wheel's best multiplier.
constexpr int kWheelPatienceFrames = 240;
/// Frames after a claim before the bot gives up on the advertisement and declines.
constexpr int kClaimPatienceFrames = 900;

constexpr Offer kOffers[] = {{"AttackBtn", "AttackGold", kFirstDragon, 1},
                             {"LongBtn", "LongGold", kFirstWarrior, 1},
                             {"AttackADBtn", "AttackGold", kFirstDragon, 2},
                             {"LongADBtn", "LongGold", kFirstWarrior, 2}};

} // namespace

std::span<const Offer> Offers() {
    return kOffers;
}

std::optional<Move> ChooseMerge(const std::vector<int>& board, const std::function<bool(int id)>& canMerge) {
    std::optional<Move> best;
    for (size_t i = 0; i < board.size(); ++i)
        for (size_t j = i + 1; j < board.size(); ++j)
            if (board[i] == board[j] && board[i] >= 0 && canMerge(board[i]) &&
                (!best || board[i] < board[best->to]))
                best = Move{static_cast<int>(j), static_cast<int>(i)};
    return best;
}

const Offer* ChoosePurchase(const std::vector<int>& board, int tutorialStep, bool adsWanted,
                            const PurchaseSight& sight) {
    const int free = static_cast<int>(std::count(board.begin(), board.end(), -1));
    if (tutorialStep == 0 || free == 0) return nullptr;
    const Offer* best = nullptr;
    double bestScore = -1;
    for (const Offer& o : kOffers) {
        const bool video = o.count > 1;
        if ((video && (!adsWanted || free < 2)) || !sight.shown(o.button)) continue;
        const int have = static_cast<int>(std::count(board.begin(), board.end(), o.id));
        const double price = std::max(1.0, sight.price(o.price).value_or(1));
        // An advertisement costs no gold but a whole video: weigh it as dear.
        const double cost = video ? price * 3 : price;
        const double score = ((have + o.count) % 2 == 0 ? 1000 : 0) + sight.power(o.id) * o.count / cost;
        if (score > bestScore) {
            bestScore = score;
            best = &o;
        }
    }
    return best;
}

std::optional<Move> ChooseDragToFreeCell(const std::vector<int>& board) {
    auto unit = std::find_if(board.begin(), board.end(), [](int id) { return id != -1; });
    auto empty = std::find(board.begin(), board.end(), -1);
    if (unit == board.end() || empty == board.end()) return std::nullopt;
    return Move{static_cast<int>(unit - board.begin()), static_cast<int>(empty - board.begin())};
}

bool TutorialAllowsBattle(int tutorialStep) {
    return tutorialStep == 3 || tutorialStep >= 6;
}

const char* PopupAnswer(const std::string& panel) {
    if (panel == "MonsterPanel") return "ContinueBtn";
    if (panel == "NetworkPanel") return "AgainBtn";
    if (panel == "RatePanel" || panel == "SettingPanel" || panel == "CardPanel" || panel == "CardADPanel" ||
        panel == "ScenePanel")
        return "CloseBtn";
    return nullptr;
}

ResultAnswer AnswerResultScreen(const ResultSight& s) {
    if (s.takeAds && !s.claimTapped) {
        const bool nothingToWin = s.gold && *s.gold <= 0;
        const bool best = s.gold && s.bonus && *s.gold > 0 && *s.bonus >= 5 * *s.gold;
        if (!nothingToWin)
            return best || s.frames > kWheelPatienceFrames ? ResultAnswer::Claim : ResultAnswer::Wait;
    }
    if (!s.takeAds || !s.claimTapped || s.frames - s.claimFrame > kClaimPatienceFrames)
        return ResultAnswer::Decline;
    return ResultAnswer::Wait;
}

} // namespace bot
