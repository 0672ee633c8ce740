#pragma once
// One stage on a world page: the stage image (played, unlocked or locked), up to three stars on
// its bottom edge or a padlock, and the level number. A tap records the level in the score keeper
// and opens the loading scene.

#include <string>
#include <vector>

#include "data/LevelInfo.h"
#include "ui/MenuItem.h"

namespace kobrisk {

class StageSelectorButton : public kb::MenuItemSprite {
public:
    /// Null for a null level or when the stage image is missing from the frame cache.
    static StageSelectorButton* create(LevelInfo* levelInfo);
    using kb::MenuItemSprite::init;  // the base's overloads stay callable beside this one
    virtual bool init(LevelInfo* levelInfo);

    void selected() override;
    void unselected() override;
    /// The stage image for the level's state (the button is disabled when the level is locked).
    virtual void createIconImage();
    virtual void createStars();
    virtual void toGameScene(kb::Ref* sender);

    /// The frame name of the stage image for a level.
    static std::string iconFrameName(const LevelInfo& level);
    LevelInfo* getLevelInfo() const { return levelInfo.get(); }
    /// The star sprites, left to right (empty without stars).
    const std::vector<kb::Node*>& getStars() const { return stars; }
    /// The padlock, or null.
    kb::Node* getLock() const { return lock; }
    /// The level number label, or null.
    kb::Node* getNumberLabel() const { return numberLabel; }

    static constexpr float kPressedScale = 1.2f;

private:
    void onPressStateChangedToNormal();
    void onPressStateChangedToPressed();

    kb::RefPtr<LevelInfo> levelInfo;
    std::vector<kb::Node*> stars;     // children
    kb::Node* lock = nullptr;         // child
    kb::Node* numberLabel = nullptr;  // child
};

}  // namespace kobrisk
