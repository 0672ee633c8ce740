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
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    /// The item's area in its parent's space (where touches hit it).
    Rect rect() const;

    /// Public for subclasses' create factories; use a create function otherwise.
    MenuItem() = default;

protected:
    ccMenuCallback _callback;
    bool _selected = false;
    bool _enabled = true;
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
    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int zOrder);
    // children of this item (kept alive by it)
    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

/// A sprite item from image files (normal, selected, disabled; empty names are skipped).
class MenuItemImage : public MenuItemSprite {
public:
    /// Null when the normal image cannot be loaded.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const ccMenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback);
    /// Same, with sprite-frame names instead of files.
    static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                     const ccMenuCallback& callback);
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

}  // namespace kb
