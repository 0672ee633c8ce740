/*
 * Adds up a level's totals and tells the linked board when a total it shows has moved; the board
 * is passed no value and reads it back through the getters, so each field is updated before the
 * call. Scoring goes through insertAnObject, which keeps one record per kind in items beside a
 * running total in score. Records retired by reset wait in spareItems and are refilled before new
 * ones are allocated.
 */
#include "scene/LevelScore.h"

#include <algorithm>

#include "scene/ScoreBoard.h"

namespace kobrisk {

LevelScore* LevelScore::getInstance() {
    // Lives for the process: one counted reference that is never dropped.
    static LevelScore* instance = [] {
        auto* s = new LevelScore();
        s->init();
        return s;
    }();
    return instance;
}

LevelScore* LevelScore::create() { return kb::createAutoreleased<LevelScore>(); }

int LevelScore::getMark(GAME_OBJECT_TYPE_2 type) {
    switch (type) {
        case TYPE_PIZZA: return 1;
        case TYPE_FLY_POISON: return 15;
        case TYPE_DUMMY_PANDA: return 10;
        case TYPE_DRAGON_SPIKE: return 20;
        case TYPE_CRAZY_DOG: return 25;
        default: return 0;
    }
}

void LevelScore::insertAnObject(GAME_OBJECT_TYPE_2 type, int count) {
    auto it = std::find_if(items.begin(), items.end(), [type](const auto& m) { return m->type == type; });
    if (it != items.end()) {
        (*it)->count += count;
    } else {
        std::unique_ptr<GAME_OBJECT_MARK> mark;
        if (spareItems.empty()) {
            mark = std::make_unique<GAME_OBJECT_MARK>();
        } else {
            // A spare still holds the kind and count of its former use, so it is wiped to defaults
            // before being filled.
            mark = std::move(spareItems.back());
            spareItems.pop_back();
            *mark = GAME_OBJECT_MARK();
        }
        mark->type = type;
        mark->count = count;
        mark->mark = getMark(type);
        items.push_back(std::move(mark));
    }
    // Two TYPE_FLY_POISON and later one more leave a single record with count 3 and add 30, then
    // 15, to the score.
    score += static_cast<float>(count * getMark(type));
    if (scoreBoardLink) scoreBoardLink->changeScore();
}

int LevelScore::pointAnObject(GAME_OBJECT_TYPE_2 type) const {
    int sum = 0;
    for (const auto& m : items)
        if (m->type == type) sum += m->count * m->mark * m->factor;
    return sum;
}

int LevelScore::getStar() const {
    // A level with no dummies passes this test as 0 equals 0, so health alone decides between 2
    // and 3 stars.
    if (numberPandaKill != totalPanda) return 1;
    return heathPoint == kMaxHealth ? 3 : 2;
}

void LevelScore::changeNumberBlood(int delta) {
    heathPoint = std::clamp(heathPoint + delta, 0, kMaxHealth);
    if (scoreBoardLink) scoreBoardLink->changeHeathPoint();
}

// The board is not told here; a new total shows at its next changeNumberPandaKill.
void LevelScore::changeNumberPanda(int delta) { totalPanda += delta; }

void LevelScore::changeNumberPandaKill(int delta) {
    numberPandaKill += delta;
    if (scoreBoardLink) scoreBoardLink->changeNumberPandaKill();
}

void LevelScore::changeNumberKunai(int delta) {
    numberKunai += delta;
    if (scoreBoardLink) scoreBoardLink->changeNumberKunai();
}

void LevelScore::reset() {
    heathPoint = kMaxHealth;
    score = 0;
    numberPandaKill = 0;
    numberKunai = 0;
    totalPanda = 0;
    // Moving leaves null pointers behind in items, so the list must be cleared before anything
    // walks it.
    for (std::unique_ptr<GAME_OBJECT_MARK>& mark : items) spareItems.push_back(std::move(mark));
    items.clear();
}

void LevelScore::reserveKinds(size_t kinds) {
    items.reserve(kinds);
    // Both lists get the full room because reset moves every record from one to the other.
    spareItems.reserve(kinds);
    while (items.size() + spareItems.size() < kinds) spareItems.push_back(std::make_unique<GAME_OBJECT_MARK>());
}

}  // namespace kobrisk
