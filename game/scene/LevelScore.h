#pragma once
// The score keeper of the level being played: world and level, score and what earned it, the
// hero's health (0..5), kunai left, training dummies in the level and destroyed, and the stars.
// A process-wide singleton that outlives scenes; every change is told to the score board.

#include <memory>
#include <vector>

#include "core/Node.h"
#include "model/GameTypes.h"

namespace kobrisk {

class ScoreBoard;

/// One scored kind.
struct GAME_OBJECT_MARK {
    GAME_OBJECT_TYPE_2 type = TYPE_EMPTY;
    int count = 0;
    int mark = 0;    // points per object when the record was made
    int factor = 1;  // always 1
};

class LevelScore : public kb::Node {
public:
    static LevelScore* getInstance();
    /// An independent instance (tests, tools).
    static LevelScore* create();
    bool init() override { return true; }

    virtual float getScore() const { return score; }
    virtual void setScore(float value) { score = value; }
    virtual int getHeathPoint() const { return heathPoint; }
    virtual void setHeathPoint(int value) { heathPoint = value; }
    virtual int getTotalPanda() const { return totalPanda; }
    virtual void setTotalPanda(int value) { totalPanda = value; }
    virtual int getNumberPandaKill() const { return numberPandaKill; }
    virtual void setNumberPandaKill(int value) { numberPandaKill = value; }
    virtual int getNumberKunai() const { return numberKunai; }
    virtual void setNumberKunai(int value) { numberKunai = value; }
    virtual int getCurrentWorld() const { return currentWorld; }
    virtual void setCurrentWorld(int value) { currentWorld = value; }
    virtual int getCurrentLevel() const { return currentLevel; }
    virtual void setCurrentLevel(int value) { currentLevel = value; }

    /// Scores `count` objects of a kind.
    void insertAnObject(GAME_OBJECT_TYPE_2 type, int count);
    /// Points per object of a kind.
    static int getMark(GAME_OBJECT_TYPE_2 type);
    /// The score truncated toward zero.
    int getTotalScore() const { return static_cast<int>(score); }
    int pointAllObject() const { return getTotalScore(); }
    /// Sum of count × mark × factor over the records of a kind.
    int pointAnObject(GAME_OBJECT_TYPE_2 type) const;
    /// 1 unless every training dummy is destroyed; then 3 at full health, else 2.
    int getStar() const;
    const std::vector<std::unique_ptr<GAME_OBJECT_MARK>>& getItems() const { return items; }

    /// Health stays within 0..5.
    void changeNumberBlood(int delta);
    void changeNumberPanda(int delta);
    void changeNumberPandaKill(int delta);
    void changeNumberKunai(int delta);

    /// The score board to notify (not owned; null notifies nobody).
    void setScoreBoard(ScoreBoard* board) { scoreBoardLink = board; }
    ScoreBoard* getScoreBoard() const { return scoreBoardLink; }
    /// A fresh level of the same world and level; the score board stays linked.
    void reset();
    /// Room for records of this many kinds, so that the first of each kind counted in play takes
    /// nothing from the heap (the records of a level gone are kept for the next).
    void reserveKinds(size_t kinds);

    static constexpr int kMaxHealth = 5;

private:
    std::vector<std::unique_ptr<GAME_OBJECT_MARK>> items;
    std::vector<std::unique_ptr<GAME_OBJECT_MARK>> spareItems;  // records to fill before making new ones
    ScoreBoard* scoreBoardLink = nullptr;
    float score = 0;
    int heathPoint = kMaxHealth;
    int totalPanda = 0;
    int numberPandaKill = 0;
    int numberKunai = 0;
    int currentWorld = 1;
    int currentLevel = 1;
};

}  // namespace kobrisk
