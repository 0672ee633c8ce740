#pragma once
#include "model/GameObject.h"
namespace kobrisk {
class BaseBullet : public GameObject {
public:
    static BaseBullet* create(GameObject* owner);
};
}  // namespace kobrisk
