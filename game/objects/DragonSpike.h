#pragma once
#include "model/GameObject.h"
namespace kobrisk {
class DragonSpike : public GameObject {
public:
    bool getIsAttacking() const { return isAttacking; }
protected:
    bool isAttacking = false;
};
}  // namespace kobrisk
