#pragma once
// The on-screen score board. The score keeper tells it about every change; each operation
// refreshes the matching part of the display.

#include "core/Scene.h"

namespace kobrisk {

class ScoreBoard : public kb::Layer {
public:
    virtual void changeScore() {}
    virtual void changeHeathPoint() {}
    virtual void changeNumberPandaKill() {}
    virtual void changeNumberKunai() {}
};

}  // namespace kobrisk
