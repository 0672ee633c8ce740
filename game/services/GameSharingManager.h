#pragma once
// Builds the text the player shares ("I got <score> scores! Try to beat me at <link>") and opens
// the platform's share sheet with it.

#include <string>

#include "core/Ref.h"

namespace kobrisk {

class GameSharingManager : public kb::Ref {
public:
    /// Created on the first call and kept for the process.
    static GameSharingManager* getInstance();
    virtual void selfInit();

    /// The store address the text ends with; set by the caller before sharing.
    void setShareLink(const std::string& link) { shareLink = link; }
    const std::string& getShareLink() const { return shareLink; }
    const std::string& getImagePath() const { return imagePath; }
    int getScore() const { return score; }

    /// Remembers the score, drops any image and shares.
    void requestShare(int value);
    /// Opens the share sheet with the text for the remembered score.
    void shareScore();
    /// The text shareScore sends.
    std::string buildShareText() const;

    std::string shareMessageFormat;
    std::string shareLink;
    std::string imagePath;
    int score = 0;
};

}  // namespace kobrisk
