#pragma once
// The base of the game scene's layer: a colour layer that names itself with a tag of its own.

#include "core/Scene.h"

namespace kobrisk {

class BaseLayer : public kb::LayerColor {
public:
    /// The tag the layer is known by (the game scene layer answers 3).
    virtual int getTag() = 0;
};

}  // namespace kobrisk
