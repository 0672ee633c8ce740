// How a level ends: death and the game-over dialog, the finish with its celebration and the
// stored progress, the dialogs' buttons, the mentor's anger and kick, throwing kunai, and
// one-shot particles.
#include <climits>
#include <cstdlib>
#include <map>

#include "actions/Actions.h"
#include "app/GameAudio.h"
#include "app/GameNavigation.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/LevelProgress.h"
#include "events/NotificationCenter.h"
#include "map/SimpleMap.h"
#include "model/GameRules.h"
#include "objects/BaseBullet.h"
#include "objects/BaseTerrain.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsWorld.h"
#include "player/Player.h"
#include "render/ParticleSystemQuad.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "services/GameServiceHelper.h"
#include "services/NativeBridge.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonJson.h"

namespace kobrisk {

namespace {

constexpr float kSkeletonScale = 0.25f;
constexpr float kFinishDecorationZ = -44;

/// The finish's and the mentor's skeletons, read once each and shared by every node made from
/// them (a level builds its finish on every load). Keyed by the asset folder and the name, so
/// another asset folder reads its own files without a file lookup on every load; a file that
/// cannot be read is tried again next time.
kb::SkeletonData* sharedSkeleton(const std::string& base) {
    static std::map<std::string, kb::RefPtr<kb::SkeletonData>> cache;
    const std::string key = kb::FileUtils::getInstance().getAssetRoot() + '\n' + base;
    if (auto found = cache.find(key); found != cache.end()) return found->second.get();
    if (!kb::FileUtils::getInstance().isFileExist(base + ".json")) return nullptr;
    kb::RefPtr<kb::Atlas> atlas = kb::Atlas::createWithFile(base + ".atlas");
    kb::SkeletonJson json(atlas.get());
    json.setScale(kSkeletonScale);
    kb::RefPtr<kb::SkeletonData> data(json.readSkeletonDataFile(base + ".json"));  // logs why it failed
    if (!data) return nullptr;
    return cache.emplace(key, std::move(data)).first->second.get();
}

kb::SkeletonAnimation* makeAnimation(const std::string& base) {
    if (kb::SkeletonData* data = sharedSkeleton(base)) return kb::SkeletonAnimation::createWithData(data);
    // Missing or broken: the node logs and draws nothing, as it always has.
    return kb::SkeletonAnimation::createWithJsonFile(base + ".json", base + ".atlas", kSkeletonScale);
}

/// Seeds the C library's 48-bit generator with the clock's seconds and draws 0..99.
long drawPercent() {
    srand48(static_cast<long>(kb::Clock::get().now()));
    return lrand48() % 100;
}

}  // namespace

// death ---------------------------------------------------------------------------------------

void SimpleMap::playerDie() {
    // The level ends once: a death, the end of the mentor's kick or the finish, whichever comes
    // first; what comes after it changes nothing (no second death count, dialog or ad).
    if (levelOver) return;
    levelOver = true;
    startDeathSequence();
}

void SimpleMap::startDeathSequence() {
    if (showDialogCallback) showDialogCallback();
    if (!player) {
        lostLife();
        return;
    }
    if (!player->isVisible() || (player->getPlayerStatus() != STATUS_IN_AIR && !deathZone)) {
        player->setVisible(false);
        runAction(kb::CallFunc::create([this] { lostLife(); }));
    } else {
        // He drops out of the screen first.
        player->runAction(kb::Sequence::create(kb::MoveBy::create(1.0f, kb::Vec2(0, -visibleSize.height)),
                                               kb::CallFunc::create([this] { lostLife(); })));
    }
}

void SimpleMap::lostLife() {
    stopAllSoundEffects();
    deathZone = false;
    showDialogGameOver();
    AchievementManager::getInstance()->onEndGame();
    kb::UserDefault& settings = kb::UserDefault::getInstance();
    int deaths = settings.getIntegerForKey("DIE_COUNT_KEY", 0);
    // A hand-edited INT_MAX starts the count again rather than overflowing.
    settings.setIntegerForKey("DIE_COUNT_KEY", deaths == 2 || deaths == INT_MAX ? 0 : deaths + 1);
}

kb::Node* MapHost::showGameOverDialog(SimpleMap&) { return nullptr; }
kb::Node* MapHost::showLevelCompleteDialog(SimpleMap&, bool) { return nullptr; }

void SimpleMap::showDialogGameOver() {
    MapHost* h = host();
    kb::Node* dialog = h ? h->showGameOverDialog(*this) : nullptr;
    if (!dialog) return;
    endDialog = dialog;
    playSoundEffect("sync_assets/sound/game_over.mp3");
    if (drawPercent() < 50)
        runAction(kb::Sequence::create(kb::DelayTime::create(1.5f),
                                       kb::CallFunc::create([] { facebookAd::showInterstitialAd(); })));
}

// finish --------------------------------------------------------------------------------------

void SimpleMap::levelCompleteAnim() {
    // The finish cell's bottom-left corner, lowered onto the walkable surface: the skeletons'
    // origins are their feet.
    const kb::Vec2 finish(levelCompleteRect.origin.x, levelCompleteRect.origin.y - BaseTerrain::kSurfaceDrop);
    const struct {
        const char* file;
        float dx;
    } ninjas[] = {{"jack/ninja_blue", -96}, {"jack/ninja_purple", -64}, {"jack/ninja_red", -32}};
    for (const auto& n : ninjas) {
        if (kb::SkeletonAnimation* ninja = makeAnimation(n.file)) {
            ninja->setPosition(finish.x + n.dx, finish.y);
            ninja->setGlobalZOrder(kFinishDecorationZ);
            ninja->setAnimation(0, "clap", true);
            addChild(ninja);
        }
    }
    mentorNode = makeAnimation("jack/master_satis");
    if (mentorNode) {
        mentorNode->setPosition(finish.x + 64, finish.y);
        mentorNode->setGlobalZOrder(kFinishDecorationZ);
        mentorNode->setScaleX(-1);
        addChild(mentorNode);
    }
}

void SimpleMap::levelComplete() {
    if (levelOver) return;  // the end tile may be touched again while the celebration runs
    levelOver = true;
    if (showDialogCallback) showDialogCallback();
    if (player) player->playerIdle();
    if (mentorNode) mentorNode->setAnimation(0, "satisfaction", true);
    runAction(
        kb::Sequence::create(kb::DelayTime::create(0.2f), kb::CallFunc::create([this] { afterCompleteLevelGame(); })));
    stopBackgroundMusic();
    playSoundEffect("sync_assets/sound/finished_lesson.mp3");
    runAction(
        kb::Sequence::create(kb::DelayTime::create(1.5f), kb::CallFunc::create([this] { showDialogComplete(); })));
}

void SimpleMap::afterCompleteLevelGame() {
    LevelScore* score = LevelScore::getInstance();
    AchievementManager* achievements = AchievementManager::getInstance();
    const int level = score->getCurrentLevel();
    // Stars, best score, the next level and world and the highest level: one transaction.
    FinishedLevelOutcome outcome =
        storeFinishedLevel(*DataManager::getInstance(), {level, score->getStar(), score->getTotalScore()});
    if (!outcome.found) return;
    if (outcome.starsGained > 0) achievements->incrementAchievement(achievement::SUPER_STAR, outcome.starsGained);
    GameServiceHelper::submitScoreToLeaderBoard(outcome.bestScoreSum);

    if (level == kLevelsPerWorld) {
        achievements->unlockAchievement(achievement::CLASSROOM_MASTER);
    } else if (level == kLevelCount && outcome.everyLevelAboveOneStar) {
        achievements->unlockAchievement(achievement::PANDAS_MUST_DIE);
    }
    achievements->onEndGame();
}

void SimpleMap::showDialogComplete() {
    MapHost* h = host();
    if (!h) return;
    // The rating prompt comes at the stored level (3 at first) until the player has rated; each
    // prompt moves the next one on.
    kb::UserDefault& settings = kb::UserDefault::getInstance();
    const int level = LevelScore::getInstance()->getCurrentLevel();
    const bool askForRating =
        level == settings.getIntegerForKey("levelshowrating", 3) && !settings.getBoolForKey("donerating", false);
    kb::Node* dialog = h->showLevelCompleteDialog(*this, askForRating);
    if (!dialog) return;
    endDialog = dialog;
    if (askForRating)
        settings.setIntegerForKey("levelshowrating", level == 3 ? 20 : level == 20 ? 30 : level == 30 ? 35 : 0);
}

// buttons -------------------------------------------------------------------------------------

void SimpleMap::onGameOverDialogCallBack(DialogAction action) {
    if (action == ACTION_RETRY) onTryAgainButtonClick();
    else if (action == ACTION_HOME) onMapButtonClick();
}

void SimpleMap::onGameCompleteDialogCallBack(DialogAction action) {
    if (action == ACTION_RETRY) onTryAgainButtonClick();
    else if (action == ACTION_NEXT) onNextButtonClick();
    else if (action == ACTION_HOME) onMapButtonClick();
}

void SimpleMap::onTryAgainButtonClick() {
    kb::RefPtr<SimpleMap> keep(this);
    if (endDialog) endDialog->removeFromParentAndCleanup(true);
    endDialog = nullptr;
    cleanMap();
    if (kb::Scene* scene = createGameScene()) kb::Director::getInstance()->replaceScene(scene);
}

void SimpleMap::onNextButtonClick() {
    kb::RefPtr<SimpleMap> keep(this);
    if (endDialog) endDialog->removeFromParentAndCleanup(true);
    endDialog = nullptr;
    if (closeDialogCallback) closeDialogCallback();
    kb::NotificationCenter::getInstance()->postNotification("SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE", nullptr);
}

void SimpleMap::onMapButtonClick() {
    kb::RefPtr<SimpleMap> keep(this);
    if (endDialog) endDialog->removeFromParentAndCleanup(true);
    endDialog = nullptr;
    if (returnMenuCallback) returnMenuCallback();
}

// the mentor ----------------------------------------------------------------------------------

void SimpleMap::masterAngry() {
    if (!angryMentorSprite) angryMentorSprite = kb::Sprite::create("jack/master_looking.png");
    if (!angryMentorSprite) return;
    playSoundEffect("sync_assets/sound/morvath_angry.mp3");
    angryMentorSprite->setPosition(angryMentorSprite->getContentSize().width / 2, visibleSize.height / 2);
    angryMentorSprite->setGlobalZOrder(0);
    if (!angryMentorSprite->getParent() && getParent()) getParent()->addChild(angryMentorSprite);
}

void SimpleMap::removeMasterAngry() {
    if (!angryMentorSprite) return;
    angryMentorSprite->removeFromParentAndCleanup(true);
    angryMentorSprite = nullptr;
}

void SimpleMap::masterKick() {
    removeMasterAngry();
    if (levelOver) return;
    // On the map, so a pause holds the wind-up too.
    runAction(kb::Sequence::create(kb::CallFunc::create([this] { addSpineMaster(); }), kb::DelayTime::create(0.2f),
                                   kb::CallFunc::create([this] { addSpinePlayerFly(); })));
}

void SimpleMap::addSpineMaster() {
    if (levelOver || !player) return;
    playSoundEffect("sync_assets/sound/morvath_kick.mp3");
    kb::SkeletonAnimation* master = makeAnimation("jack/master_morvath");
    if (!master) return;
    // On the terrain's drawing level, added after it, so he stands in front of the ground but
    // behind the tutorial signs, the enemies and the hero.
    master->setGlobalZOrder(BaseTerrain::kGlobalZ);
    master->setAnimation(0, "kick", false);
    // His feet on the ground the hero stands on, one cell behind him.
    master->setPosition(player->getPositionX() - 32, player->getPositionY() - player->getHeight() * 0.5f);
    addChild(master);
    kickMentorNode = master;
}

void SimpleMap::addSpinePlayerFly() {
    // The level may have ended during the wind-up (a pit, the finish): the kick is then void.
    if (levelOver || !player) return;
    // From here the kicked-away hero is out of play and the attempt is decided: nothing he still
    // touches may end the level another way.
    levelOver = true;
    player->setVisible(false);
    player->clearBody();
    if (kb::PhysicsBody* body = player->getPhysicsBody()) {
        body->setVelocity(kb::Vec2::ZERO);
        body->setGravityEnable(false);
    }
    flyNode = makeAnimation("jack/ostrane_fly");
    if (!flyNode) {
        startDeathSequence();
        return;
    }
    flyNode->setGlobalZOrder(0);
    flyNode->setAnimation(0, "kick", false);
    flyNode->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    if (getParent()) getParent()->addChild(flyNode);
    kb::SkeletonAnimation* fly = flyNode;
    // The fly node is not the map's child: pauseMap and resumeMap reach it through flyNode.
    flyNode->runAction(kb::Sequence::create(kb::DelayTime::create(1.5f), kb::CallFunc::create([this, fly] {
                                                kb::RefPtr<kb::SkeletonAnimation> keep(fly);
                                                removeIndividualGameObject(fly);
                                                if (flyNode == fly) flyNode = nullptr;
                                                startDeathSequence();
                                            })));
}

// throwing and effects --------------------------------------------------------------------------

void SimpleMap::shoot() {
    LevelScore* score = LevelScore::getInstance();
    if (levelOver || !player || score->getNumberKunai() == 0) return;
    BaseBullet* bullet = BaseBullet::create(player);
    if (!bullet) return;
    playSoundEffect("sync_assets/sound/thrown_kunai.mp3");
    bullet->setPosition(player->getPosition());
    bullet->setCleanInstanceCallback<&SimpleMap::removeObjectInstance>(this);
    addChild(bullet);
    bullet->createBody();
    projectiles.push_back(bullet);
    score->changeNumberKunai(-1);
}

void SimpleMap::runParticle(const std::string& file, const kb::Vec2& at) {
    kb::ParticleSystemQuad* particles = kb::ParticleSystemQuad::create(file);
    if (!particles) return;
    particles->setPosition(at);
    particles->setAutoRemoveOnFinish(true);
    particles->setGlobalZOrder(-45);
    addChild(particles);
}

void SimpleMap::setHandleDialog(std::function<void()> show, std::function<void()> close) {
    showDialogCallback = std::move(show);
    closeDialogCallback = std::move(close);
}

void SimpleMap::setGameSceneReturnMenuCallback(std::function<void()> callback) {
    returnMenuCallback = std::move(callback);
}

void SimpleMap::setGameSceneUpdateControlButtonCallback(std::function<void()> callback) {
    updateControlButtonCallback = std::move(callback);
}

// stage -----------------------------------------------------------------------------------------

void SimpleMap::onEnter() {
    kb::Layer::onEnter();
    // One contact listener tied to this node, registered each time it enters.
    if (kb::Scene* scene = getScene()) {
        if (kb::PhysicsWorld* world = scene->getPhysicsWorld()) {
            auto* listener = kb::EventListenerPhysicsContact::create();
            listener->onContactBegin = [this](kb::PhysicsContact& c) { return onContactBegin(c); };
            listener->onContactPostSolve = [this](kb::PhysicsContact& c, const kb::PhysicsContactPostSolve& s) {
                onContactPostSolve(c, s);
            };
            listener->onContactSeparate = [this](kb::PhysicsContact& c) { onContactSeparate(c); };
            world->addContactListener(listener, this);
            contactListener = listener;
            // The map scrolls under a fixed screen: simulating in its space keeps its static
            // bodies where Chipmunk indexed them however far the level scrolls.
            world->setSpaceNode(this);
        }
    }
}

void SimpleMap::onExit() {
    setTouchEnabled(false);
    unscheduleAllCallbacks();
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
    if (kb::Scene* scene = getScene())
        if (kb::PhysicsWorld* world = scene->getPhysicsWorld()) {
            if (contactListener)
                world->removeContactListener(static_cast<kb::EventListenerPhysicsContact*>(contactListener));
            if (world->getSpaceNode() == this) world->setSpaceNode(nullptr);
        }
    contactListener = nullptr;
    removeAllChildrenWithCleanup(true);
    contactBelowNode = contactRightNode = contactTopNode = nullptr;
    mentorNode = nullptr;
    kickMentorNode = nullptr;
    // The fly node belongs to the parent, which may be walking its children now: only its
    // timer, which would call back into this map, is stopped.
    if (flyNode) flyNode->stopAllActions();
    flyNode = nullptr;
    player = nullptr;
    kb::Layer::onExit();
}

}  // namespace kobrisk
