#include "objects/BaseBullet.h"
namespace kobrisk {
BaseBullet* BaseBullet::create(GameObject*) { return nullptr; }
}
