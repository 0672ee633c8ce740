#include "services/GameSharingManager.h"

#include "core/Log.h"
#include "services/NativeBridge.h"

namespace kobrisk {

GameSharingManager* GameSharingManager::getInstance() {
    static kb::RefPtr<GameSharingManager> instance;
    if (!instance) {
        instance = new GameSharingManager();
        instance->release();  // the RefPtr holds the only reference
        instance->selfInit();
    }
    return instance.get();
}

void GameSharingManager::selfInit() {
    shareMessageFormat = "I got %d scores! Try to beat me at ";
    shareLink.clear();
    imagePath.clear();
    score = 0;
}

void GameSharingManager::requestShare(int value) {
    score = value;
    imagePath.clear();
    shareScore();
}

std::string GameSharingManager::buildShareText() const {
    // The format's only conversion is the score; it is a fixed text, never outside input.
    std::string text = shareMessageFormat;
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(score));
    return text + shareLink;
}

void GameSharingManager::shareScore() { showShareDialog(buildShareText(), imagePath); }

}  // namespace kobrisk
