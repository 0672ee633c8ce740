#pragma once
#include "core/Scene.h"
namespace kobrisk {
class ScoreBoard : public kb::Layer {
public:
    virtual void changeScore() {}
    virtual void changeHeathPoint() {}
    virtual void changeNumberPandaKill() {}
    virtual void changeNumberKunai() {}
};
}
