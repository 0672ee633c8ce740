#pragma once
// The modal pop-up every dialog derives from: a full-screen dimming sprite that swallows every
// touch while the dialog is up, the drop-in of the content panel with an elastic settle, the
// fly-out on closing, and two callbacks (the button result, and the end of the closing).
//
// A subclass builds its content into `panel` after BaseDialog::init and reports its buttons with
// dialogActionCallBack. The owner adds the dialog as a child, then calls showDialog; closing
// never removes the dialog: the owner (or the close callback) does.

#include <functional>

#include "core/Scene.h"
#include "events/EventListener.h"
#include "model/GameTypes.h"

namespace kb {
class EventListenerTouchOneByOne;
class MenuItem;
class Sprite;
}  // namespace kb

namespace kobrisk {

class BaseDialog : public kb::Layer {
public:
    /// The dimming sprite over the visible area and the dialog at the visible origin.
    bool init() override;

    /// Fades the dimming in and drops the panel from above the screen to its centre (1.15 s).
    /// `parent` names the owner and is not used.
    virtual void showDialog(kb::Node* parent);
    /// The same, with the panel's bottom edge about 45 points above the screen's bottom.
    virtual void showDialogWithAdBanner(kb::Node* parent);
    virtual void setDialogCallBack(std::function<void(DialogAction)> callback);
    virtual void setCloseCallBack(std::function<void()> callback);
    /// Fades out, flies the panel up off the screen (0.3 s) and then runs the close callback.
    /// Touches pass through from the moment it is called.
    virtual void closeDialog();
    /// The same, running `callback` (may be empty) instead of the close callback.
    virtual void closeDialog(std::function<void()> callback);
    /// Reports a button result to the dialog callback, when one is set.
    virtual void dialogActionCallBack(DialogAction action);
    /// Every touch that begins while the dialog is up and that no button takes; true swallows it.
    virtual bool onShadowTouchBegan(kb::Touch* touch, kb::Event* event);
    virtual void move(const kb::Vec2& point) { (void)point; }
    virtual void onDialogShowFinished() {}
    /// Where the panel's centre rests once it has dropped in, for a visible area of `visible`
    /// points: the centre of the screen, kept clear of its edges.
    virtual kb::Vec2 getRestPosition(const kb::Size& visible) const;
    /// The panel's scale on a visible area of `visible` points: 1, or less where the panel
    /// would not fit between the edges with a small margin (a short screen, a thin window).
    virtual float getFitScale(const kb::Size& visible) const;
    /// The dimming and the panel follow a new screen size; a panel that is dropping in or
    /// flying out moves along with its new resting place.
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;
    virtual void onBeingCloseDialog() {}

    // read-outs (simulator, tests)
    /// The class name, for traces.
    virtual const char* getDialogName() const { return "BaseDialog"; }
    /// The button that reports `action`, or null.
    virtual kb::MenuItem* getButtonForAction(DialogAction action) const {
        (void)action;
        return nullptr;
    }
    kb::Node* getPanel() const { return panel; }
    kb::Sprite* getShadowSprite() const { return shadowSprite; }
    /// True while the dimming sprite swallows touches.
    bool isModal() const { return modal; }

    void onEnter() override;
    void onExit() override;
    ~BaseDialog() override;

    /// Points kept free between a panel and the screen's edges.
    static constexpr float kScreenMargin = 6;

protected:
    /// Drops the panel from above the screen: `firstDrop` points quickly, then an elastic settle
    /// until its centre is at `restY`.
    void openWithMoves(float firstDrop, float restY);
    /// Scales and centres the panel for the current screen (its height is kept).
    void fitPanel();
    /// The panel's size at scale 1.
    kb::Size panelSize() const;
    void addShadowListener();
    void removeShadowListener();

    kb::Sprite* shadowSprite = nullptr;  // child
    kb::Node* panel = nullptr;           // child, made by the subclass
    std::function<void()> closeCallBack;
    std::function<void(DialogAction)> dialogCallBack;

private:
    // Our own reference: the dispatcher drops its one when the shadow sprite is cleaned up.
    kb::RefPtr<kb::EventListenerTouchOneByOne> shadowListener;
    bool modal = false;
};

}  // namespace kobrisk
