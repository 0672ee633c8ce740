/*
 * Sets up a button from one cached sprite frame, returning false for a null name or missing frame
 * before the item is initialised.
 */
#include "menus/BasicMenuItem.h"

#include "render/Sprite.h"

namespace kobrisk {

bool BasicMenuItem::selfInit(const char* normalFrame, const char* selectedFrame, const kb::ccMenuCallback& callback) {
    (void)selectedFrame;
    if (!normalFrame) return false;
    kb::Sprite* normal = kb::Sprite::createWithSpriteFrameName(normalFrame);
    if (!normal) return false;
    return initWithNormalSprite(normal, nullptr, nullptr, callback);
}

}  // namespace kobrisk
