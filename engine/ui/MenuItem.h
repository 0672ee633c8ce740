#pragma once
// Tappable items of a Menu. The menu selects an item when a touch begins on it, unselects it when
// the touch leaves, and activates it (runs its callback) when the touch ends on it.

#include <functional>
#include <string>

#include "core/Node.h"

namespace kb {

class SpriteFrame;

using ccMenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create(const ccMenuCallback& callback = nullptr);
    bool initWithCallback(const ccMenuCallback& callback);

    /// Runs the callback with this item as the sender (only when enabled).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selectedState; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }
    void setCallback(const ccMenuCallback& callback) { activateCallback = callback; }
    /// The item's area in its parent's space (where touches hit it).
    Rect rect() const;

    /// Public for subclasses' create factories; use a create function otherwise.
    MenuItem() = default;

protected:
    ccMenuCallback activateCallback;
    bool selectedState = false;
    bool enabled = true;
};

/// An item drawn with images: the normal one, and optionally one while selected and one while
/// disabled (the normal image stands in for a missing one). The item's size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const ccMenuCallback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const ccMenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const ccMenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage; }
    Node* getSelectedImage() const { return selectedImage; }
    Node* getDisabledImage() const { return disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int zOrder);
    // children of this item (kept alive by it)
    Node* normalImage = nullptr;
    Node* selectedImage = nullptr;
    Node* disabledImage = nullptr;
};

/// A sprite item from image files (normal, selected, disabled; empty names are skipped).
class MenuItemImage : public MenuItemSprite {
public:
    /// Null when the normal image cannot be loaded.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, const ccMenuCallback& callback);
    /// Same, with sprite-frame names instead of files.
    static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                     const ccMenuCallback& callback);
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

}  // namespace kb
