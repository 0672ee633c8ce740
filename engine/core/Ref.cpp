/*
 * Keeps the reference counts, a process-wide tally of live objects and the list of deferred
 * releases. autorelease() stores a raw pointer and leaves the count alone, so the pool takes over
 * the caller's reference and clear() gives it back.
 */
#include "core/Ref.h"

#include <algorithm>
#include <atomic>

namespace kb {

namespace {
std::atomic<long> liveRefs{0};
}

Ref::Ref() { ++liveRefs; }
Ref::~Ref() { --liveRefs; }

void Ref::retain() {
    assert(_referenceCount > 0 && "retain on a released object");
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0 && "release on a released object: a reference was dropped twice");
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

long Ref::getLiveCount() { return liveRefs.load(); }

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
    // Swap with a kept buffer so that neither vector loses its capacity from frame to frame.
    _draining.swap(_objects);
    // A destructor run here may autorelease other objects; they land in _objects, so the vector
    // being walked does not change.
    for (Ref* object : _draining) object->release();
    _draining.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace kb
