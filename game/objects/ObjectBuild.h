#pragma once
// What every bonus, enemy and flame does the same way when it is built: the two-phase create of
// the kinds (construct, sprite frame, selfInit, spawn cell) and the skeleton made from the pool's
// shared data or, when the pool holds none, from the kind's own files.

#include <new>
#include <string>

#include "model/GameTypes.h"

namespace kb {
class SkeletonAnimation;
}

namespace kobrisk {

/// Constructs a kind, initialises its sprite from `frame`, runs its selfInit(record) and files
/// the spawn cell. Null (the half-built object destroyed) when the frame cannot be used. Kinds
/// keep their frame's name as a string: one built as it streams in makes no name.
template <typename T> T* buildFromFrame(const std::string& frame, TILE_MAP_DATA& data) {
    auto* object = new (std::nothrow) T();
    if (!object || !object->initWithSpriteFrameName(frame)) {
        delete object;
        return nullptr;
    }
    object->selfInit(data);
    object->setInitCoordinate(data.coordinate);
    object->autorelease();
    return object;
}

/// The kind's skeleton: from the pool's data when it has some, else "spine/N/N.json" with
/// "spine/N/N.atlas" at scale 0.25. Never null for kinds with a skeleton name; the caller adds it.
kb::SkeletonAnimation* makeKindSkeleton(GAME_OBJECT_TYPE_2 kind);

}  // namespace kobrisk
