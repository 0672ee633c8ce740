#pragma once
#include "core/Scene.h"
#include "map/SimpleMap.h"
namespace kobrisk {
class GameScene : public kb::Layer, public MapHost {
public:
    static kb::Scene* createScene() { return nullptr; }
    void setIsComplete(bool) override {}
    void displayTutorial(int) override {}
};
}  // namespace kobrisk
