/*
 * A dialog layer that stores the button-result callback for its subclasses; showDialog does
 * nothing unless a subclass overrides it.
 */
#pragma once
#include <functional>
#include "core/Scene.h"
#include "model/GameTypes.h"
namespace kobrisk {
class BaseDialog : public kb::Layer {
public:
    void setDialogCallBack(std::function<void(DialogAction)> callback) { dialogCallback = std::move(callback); }
    virtual void showDialog(kb::Node* owner) { (void)owner; }
protected:
    std::function<void(DialogAction)> dialogCallback;
};
}  // namespace kobrisk
