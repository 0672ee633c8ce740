#pragma once
// The scene shown while one scene changes into another: it draws the scene it leaves and the
// scene it brings in, animated by the transition kind, for `duration` seconds, then hands the
// director the new scene.
//
// Life: the director skips the exit of the scene being left when a transition takes its place,
// so the transition enters the new scene at its start and exits (and, unless it was pushed,
// cleans up) the old one when it is itself exited. Progress counts the frame times it is given,
// so a 0.5 s transition at 1/60 s frames shows the new scene on its 30th frame.
//
// While it runs, touches and keys reach neither scene: a button of the scene being left must not
// start a second change, nor one of the scene coming in act before it is shown.

#include "core/Math.h"
#include "core/Scene.h"

namespace kb {
class EventListenerKeyboard;
class Texture2D;
class EventListenerTouchOneByOne;
}  // namespace kb

namespace kobrisk {

class TransitionScene : public kb::Scene {
public:
    /// Null for a kind outside 0..40 or a null scene. The scene running now is the one left.
    /// `duration` in seconds (negative counts as 0).
    static TransitionScene* create(int kind, float duration, kb::Scene* inScene);
    using kb::Scene::init;  // the base's overloads stay callable beside this one
    bool init(int kind, float duration, kb::Scene* inScene);
    ~TransitionScene() override;
    bool isTransition() const override { return true; }

    // read-outs
    int getKind() const { return kind; }
    float getDuration() const { return duration; }
    kb::Scene* getInScene() const { return inScene.get(); }
    kb::Scene* getOutScene() const { return outScene.get(); }
    /// 0 at the start, 1 once the duration has passed.
    float getProgress() const;
    /// The colour the fade kinds pass through (black for 17, white for 18).
    const kb::Color3B& getFadeColor() const { return fadeColor; }
    /// True once the new scene has been handed to the director.
    bool isFinished() const { return finished; }
    /// A pushed transition leaves the old scene on the stack, so it must not clean it up.
    void setPushed(bool value) { pushed = value; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void draw(kb::Renderer* renderer, const kb::DrawContext& context) override;
    /// Both scenes follow the new screen size; the pictures are made again at the new size.
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;

    /// Whether the kind draws its scenes as pictures (render targets) and pieces of them: the
    /// wipes, the cross-fade, the page turns, the tiles, strips and splits, and the flips.
    static bool drawsWithPictures(int kind);

    /// How each scene is drawn at the current progress.
    struct Look {
        bool visible = true;
        kb::AffineTransform transform;
        uint8_t opacity = 255;
    };

private:
    void computeLooks(Look& out, Look& in, bool& inOnTop, uint8_t& overlayAlpha) const;
    static void drawSceneTree(kb::Renderer* renderer, kb::Scene* scene, const Look& look);
    /// Draws both scenes into their pictures, then the kind's pieces of them; false when the
    /// renderer has no render targets.
    bool drawPictures(kb::Renderer* renderer, const kb::DrawContext& context);
    void finish();
    void blockInput();
    void unblockInput();

    int kind = 0;
    float duration = 0;
    double elapsed = 0;
    bool finished = false;
    bool pushed = false;
    bool outExited = false;
    kb::Color3B fadeColor = kb::Color3B::BLACK;
    kb::RefPtr<kb::Scene> inScene;
    kb::RefPtr<kb::Scene> outScene;
    kb::RefPtr<kb::EventListenerTouchOneByOne> touchBlocker;
    kb::RefPtr<kb::EventListenerKeyboard> keyBlocker;
    kb::RefPtr<kb::Texture2D> outPicture;
    kb::RefPtr<kb::Texture2D> inPicture;
    bool picturesUnavailable = false;
};

}  // namespace kobrisk
