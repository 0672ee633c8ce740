// The frame step after the physics steps: the hero's state machine, support reconciliation,
// streaming, object updates, the camera, and the end of the hero's life.
#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "model/GameRules.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
/// Objects count frames: every update advances by this fixed step, whatever the frame took.
}  // namespace

void SimpleMap::run() {
    if (levelOver || !player) return;
    kb::Vec2 v = player->run();
    balanceAfterCollide(player->getPosition() + v);
}

void SimpleMap::idle() {
    if (levelOver || !player) return;
    kb::Vec2 v = player->idle();
    balanceAfterCollide(player->getPosition() + v);
}

void SimpleMap::jump() {
    if (levelOver || !player) return;
    player->jump();
}

void SimpleMap::scrollDown() {
    if (levelOver || !player) return;
    player->scrollDown();
}

void SimpleMap::balanceAfterCollide(const kb::Vec2&) {
    if (!player) return;
    if (!player->getHasContactBelow()) {
        if (!player->getHasContactTop()) {
            if (!player->isAnchoringToWall()) player->setFallDown(true);
        } else {
            player->forceFallDown();
        }
    } else if (!player->isFallDown()) {
        player->balanceCurrentStatus();
    } else {
        player->balanceFallDownStatus();
    }
    updateVisibleTerrainArea();
    updateGameObjectFrame();
    deltaMove = player->getPosition() - lastPlayerPosition;
    lastPlayerPosition = player->getPosition();
    setPositionX(centerPlayerX());
    setPositionY(centerPlayerY());
    if (deathZone || (levelScore && levelScore->getHeathPoint() == 0)) {
        if (updateControlButtonCallback) updateControlButtonCallback();
        playerDie();
    }
}

void SimpleMap::updateGameObjectFrame() {
    updateObjects(movingEnemies);
    updateObjects(spikes);
    if (player) player->update(kFixedStep);
}

void SimpleMap::updateObjects(GameObjectList& list) {
    // An update may take objects out of the list (a kill, a save): they leave gaps until the walk
    // is over, so exactly the objects listed when it began that are still listed are updated,
    // and objects listed meanwhile wait for the next frame.
    walkedList = &list;
    const size_t listed = list.size();
    for (size_t i = 0; i < listed && i < list.size(); ++i)
        if (GameObject* o = list[i]) o->update(kFixedStep);
    walkedList = nullptr;
    if (walkLeftGaps) {
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        walkLeftGaps = false;
    }
}

kb::Vec2 SimpleMap::getDeltaMove() const { return levelOver ? kb::Vec2::ZERO : deltaMove; }

// The lowest map x and y are positive on a map narrower or lower than the screen; the map then
// rests at 0 (its left and bottom edges on the screen's) instead of flipping between the bounds.
float SimpleMap::centerPlayerX() const {
    float x = leftMargin - player->getPositionX();
    return std::clamp(x, std::min(lowestMapX, 0.0f), 0.0f);
}

float SimpleMap::centerPlayerY() const {
    float dy = deltaMove.y;
    float mapY = getPositionY();
    if (dy == 0) return mapY;
    float s = player->getPositionY() + mapY;
    float y = mapY;
    if ((s > verticalCentreLine && dy > 0) || (s < verticalCentreLine && dy < 0)) y = mapY - dy;
    return std::clamp(y, std::min(lowestMapY, 0.0f), 0.0f);
}

void SimpleMap::centerPlayerInMap() {
    float dx = player->getPositionX() + getPositionX() - leftMargin;
    float dy = player->getPositionY() + getPositionY() - verticalCentreLine;
    if (std::trunc(dx) == 0 && std::trunc(dy) == 0) return;
    float x = getPositionX() - dx;
    if (x > 0) x = 0;
    float y = std::clamp(getPositionY() - dy, std::min(lowestMapY, 0.0f), 0.0f);
    setPosition(x, y);
}

void SimpleMap::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    kb::Layer::onVisibleSizeChanged(from, to);
    visibleSize = to;
    visibleAreaSize = kb::Size(to.width + 32, to.height + 32);
    if (!player) return;  // not placed yet: loadMap works from the new size
    lowestMapX = visibleSize.width - mapWidth;
    lowestMapY = visibleSize.height - mapHeight;
    verticalCentreLine = visibleSize.height * 0.5f + 32;
    if (levelOver) return;
    // The camera takes the new bounds at the next frame step. Everything the new view shows is
    // built now (cells already built hold no records); a view that shrank lets go of what it
    // left behind as the camera moves on, as it always does.
    computeVisibleIndex(cachedMinColumn, cachedMaxColumn, cachedMaxRow, cachedMinRow);
    for (int c = cachedMinColumn; c <= cachedMaxColumn; ++c)
        for (int r = cachedMinRow; r <= cachedMaxRow; ++r) prepareGameObjectOnMap(getCell(r, c));
    streamRegions(kb::Rect(convertToNodeSpace(visibleAreaOrigin), visibleAreaSize));
}

// The kick's nodes hold timers of the level (the fly-off ends the attempt), so they pause with it.
void SimpleMap::pauseMap() {
    pause();
    if (endDialog) endDialog->pause();
    if (flyNode) flyNode->pause();
    if (kickMentorNode) kickMentorNode->pause();
}

void SimpleMap::resumeMap() {
    resume();
    if (endDialog) endDialog->resume();
    if (flyNode) flyNode->resume();
    if (kickMentorNode) kickMentorNode->resume();
}

void SimpleMap::createBody() {
    if (player) player->createBody();
    for (GameObject* rock : invisibleRocks) rock->createBody();
}

}  // namespace kobrisk
