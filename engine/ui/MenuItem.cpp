/*
 * Items hold two flags, enabled and selected, plus a callback, and whoever handles input drives
 * them through virtual calls. The sprite variant overrides those calls to update the flag first
 * and then choose which of its child images is visible. The image variant only builds the sprites
 * from files or frame names and hands them to the same initialiser. Factories return autoreleased
 * items, so a caller has to retain one or add it to a parent to keep it.
 */
#include "ui/MenuItem.h"

#include "render/Sprite.h"

namespace kb {

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) return static_cast<MenuItem*>(item->autorelease());
    delete item;
    return nullptr;
}

// An empty callback is accepted; activating such an item does nothing. The middle anchor makes the
// item's position its centre.
bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    activateCallback = callback;
    enabled = true;
    selectedState = false;
    return true;
}

void MenuItem::activate() {
    if (!enabled || !activateCallback) return;
    // The callback may remove this item (closing a dialog); keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    // Calling a copy lets the callback replace the item's own callback without destroying the
    // function that is still running.
    ccMenuCallback callback = activateCallback;
    callback(this);
}

void MenuItem::selected() { selectedState = true; }
void MenuItem::unselected() { selectedState = false; }
void MenuItem::setEnabled(bool value) { enabled = value; }

Rect MenuItem::rect() const {
    // Position is where the anchor sits, so the corner lies back by size times anchor: an 80 by 40
    // item at (200, 100) with a middle anchor starts at (160, 80).
    return Rect(position.x - contentSize.width * anchorPoint.x, position.y - contentSize.height * anchorPoint.y,
                contentSize.width, contentSize.height);
}

// MenuItemSprite --------------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const ccMenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback))
        return static_cast<MenuItemSprite*>(item->autorelease());
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const ccMenuCallback& callback) {
    // Only the normal image is required. The flags are set before any image because each image
    // setter reads them to decide what to show.
    if (!normal || !initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// The slot is passed by reference so that one routine can update whichever of the three image
// fields it is given. A null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    // Without this check, setting the current image again would add it a second time and then
    // remove it, leaving the slot pointing at a removed child.
    if (slot == image) return;
    if (image) {
        addChild(image, zOrder);
        // A bottom-left anchor at zero lines the image up with the item's own corner, whatever
        // anchor the image came with.
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normalImage, image, 0);
    // The touch area follows the normal image alone; the other two never resize the item. Clearing
    // the normal image keeps the last size.
    if (normalImage) setContentSize(normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage, image, 0);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabledImage, image, 0);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    // The flag has to change before the refresh, which reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool value) {
    // The selected flag is left alone, so an item disabled while selected shows its selected image
    // again once enabled.
    if (enabled == value) return;
    MenuItem::setEnabled(value);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normalImage;
    // Disabled outranks selected: an item that is both shows the disabled image, or the normal one
    // if it has none, but not the selected one.
    if (!enabled && disabledImage) shown = disabledImage;
    else if (enabled && selectedState && selectedImage) shown = selectedImage;
    for (Node* image : {normalImage, selectedImage, disabledImage})
        if (image) image->setVisible(image == shown);
}

// MenuItemImage ---------------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const ccMenuCallback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const ccMenuCallback& callback) {
    Sprite* normal = Sprite::create(normalFile);
    // Leaving before the item is allocated means there is nothing to delete. A selected or
    // disabled sprite that comes back null does not stop creation, since the normal image stands
    // in for it.
    if (!normal) return nullptr;
    Sprite* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    Sprite* disabled = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
    auto* item = new (std::nothrow) MenuItemImage();
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback))
        return static_cast<MenuItemImage*>(item->autorelease());
    delete item;
    return nullptr;
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                         const std::string& selectedFrame,
                                                         const ccMenuCallback& callback) {
    Sprite* normal = Sprite::createWithSpriteFrameName(normalFrame);
    if (!normal) return nullptr;
    Sprite* selected = selectedFrame.empty() ? nullptr : Sprite::createWithSpriteFrameName(selectedFrame);
    auto* item = new (std::nothrow) MenuItemImage();
    // No disabled image is given here; one can be added later through setDisabledSpriteFrame.
    if (item && item->initWithNormalSprite(normal, selected, nullptr, callback))
        return static_cast<MenuItemImage*>(item->autorelease());
    delete item;
    return nullptr;
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A null frame is ignored and keeps the current image, whereas passing null to setNormalImage
    // removes it. A new normal frame also changes the item's size.
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

}  // namespace kb
