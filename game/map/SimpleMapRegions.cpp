// Turning the level's "Platforms" and "Death" objects into region records.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/Director.h"
#include "core/Log.h"
#include "map/BasePlatform.h"
#include "map/SimpleMap.h"
#include "tilemap/TMXObjectGroup.h"

namespace kobrisk {

namespace {

float number(const kb::PropertyMap& object, const char* key) { return kb::findProperty(object, key).asFloat(); }

/// Adds a polyline point, dropping one less than a point from the last kept one and merging
/// a run of points on one straight line into its ends: the physics world re-indexes every
/// segment as the map scrolls, so a line drawn as thousands of tiny steps would cost each frame.
void appendPolylinePoint(std::vector<kb::Vec2>& points, kb::Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    if (!points.empty()) {
        kb::Vec2 step = v - points.back();
        if (step.x * step.x + step.y * step.y < 1.0f) return;
    }
    if (points.size() >= 2) {
        kb::Vec2 a = points[points.size() - 2], b = points.back();
        kb::Vec2 ab = b - a, bv = v - b;
        float cross = ab.x * bv.y - ab.y * bv.x, dot = ab.x * bv.x + ab.y * bv.y;
        float lengths = std::sqrt((ab.x * ab.x + ab.y * ab.y) * (bv.x * bv.x + bv.y * bv.y));
        if (dot > 0 && std::fabs(cross) <= 1e-4f * lengths) {
            points.back() = v;
            return;
        }
    }
    points.push_back(v);
}

/// Polyline points × 0.25 with y flipped upward; fills points, pointCount, bounds and position.
/// False when the object has no points.
template <typename Region> bool readPolyline(const kb::PropertyMap& object, float x, float y, Region* region) {
    const kb::PropertyList& points = kb::findProperty(object, "polylinePoints").asList();
    if (points.empty()) return false;
    kb::Vec2 last;
    for (const kb::PropertyValue& p : points) {
        const kb::PropertyMap& point = p.asMap();
        last = kb::Vec2(number(point, "x") * 0.25f, -number(point, "y") * 0.25f);
        appendPolylinePoint(region->points, last);
    }
    if (region->points.empty()) return false;
    // The line ends where the file says, even when its last step was less than a point.
    if (region->points.size() >= 2 && std::isfinite(last.x) && std::isfinite(last.y)) {
        kb::Vec2 before = region->points[region->points.size() - 2], end = last - before;
        if (end.x * end.x + end.y * end.y >= 1.0f) region->points.back() = last;
    }
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (const kb::Vec2& v : region->points) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    region->pointCount = static_cast<int32_t>(region->points.size());
    region->bounds = kb::Rect(x + minX, y + minY, maxX - minX, maxY - minY);
    region->position = kb::Vec2(x, y);
    return true;
}

/// Objects arrive in points (file pixels ÷ content scale); regions are file pixels ÷ 4.
float objectScale() { return kb::Director::getInstance()->getContentScaleFactor() / 4.0f; }

}  // namespace

void SimpleMap::createPlatforms(const kb::TMXObjectGroup& group) {
    for (const kb::PropertyValue& value : group.getObjects()) {
        if (!value.isMap()) continue;
        auto region = std::make_unique<PLATFORM_REGION>();
        generatePlatformPoints(value.asMap(), region.get());
        platformRegions.add(std::move(region));
    }
}

void SimpleMap::createDeadObjects(const kb::TMXObjectGroup& group) {
    for (const kb::PropertyValue& value : group.getObjects()) {
        if (!value.isMap()) continue;
        auto region = std::make_unique<DEAD_REGION>();
        generateDeadPoints(value.asMap(), region.get());
        deadRegions.add(std::move(region));
    }
}

// streaming -----------------------------------------------------------------------------------

template <class Region> void SimpleMap::RegionStream<Region>::add(std::unique_ptr<Region> region) {
    const float minX = region->bounds.getMinX(), maxX = region->bounds.getMaxX();
    Entry entry{std::move(region), count++, std::min(minX, maxX)};
    if (!std::isfinite(minX) || !std::isfinite(maxX)) {
        // No edge to wait for: walked every frame, as every region once was.
        reached.push_back(std::move(entry));
        return;
    }
    auto at = std::upper_bound(waiting.begin(), waiting.end(), entry.left,
                               [](float left, const Entry& e) { return left > e.left; });
    waiting.insert(at, std::move(entry));
}

template <class Region> void SimpleMap::RegionStream<Region>::reach(float right) {
    // Not (right < left) rather than left <= right: a view without a finite edge reaches all.
    while (!waiting.empty() && !(right < waiting.back().left)) {
        Entry entry = std::move(waiting.back());
        waiting.pop_back();
        auto at = std::upper_bound(reached.begin(), reached.end(), entry.order,
                                   [](uint32_t order, const Entry& e) { return order < e.order; });
        reached.insert(at, std::move(entry));
    }
}

template <class Region> std::vector<const Region*> SimpleMap::RegionStream<Region>::all() const {
    std::vector<const Entry*> entries;
    entries.reserve(reached.size() + waiting.size());
    for (const Entry& e : reached) entries.push_back(&e);
    for (const Entry& e : waiting) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<const Region*> out;
    out.reserve(entries.size());
    for (const Entry* e : entries) out.push_back(e->region.get());
    return out;
}

std::vector<const PLATFORM_REGION*> SimpleMap::getPlatformRegions() const { return platformRegions.all(); }
std::vector<const DEAD_REGION*> SimpleMap::getDeadRegions() const { return deadRegions.all(); }

void SimpleMap::streamRegions(const kb::Rect& view) {
    auto stream = [&](auto& regions, const char* kind, auto makeNode) {
        // A region still waiting is neither in view (its left edge is right of the view's right
        // edge) nor behind it: walking it would change nothing.
        regions.reach(view.getMaxX());
        auto& list = regions.reached;
        for (auto it = list.begin(); it != list.end();) {
            auto* region = it->region.get();
            bool intersects = region->bounds.intersectsRect(view);
            if (!region->isCreated && intersects) {
                if (auto* node = makeNode(region)) {
                    region->node = node;
                    region->isCreated = true;
                    addChild(node);
                    ++it;
                } else {
                    // It would fail the same way every frame it is in view: say so once, forget it.
                    KB_LOGW("map", "the %s region at (%.1f, %.1f) has no body it could be built with; dropped", kind,
                            static_cast<double>(region->position.x), static_cast<double>(region->position.y));
                    it = list.erase(it);
                }
            } else if (!region->isCreated || intersects) {
                if (region->bounds.getMaxX() < view.getMinX()) {
                    // Behind the camera for good.
                    if (region->node) {
                        forgetContactNode(region->node);
                        region->node->removeFromParentAndCleanup(true);
                    }
                    it = list.erase(it);
                } else {
                    ++it;
                }
            } else {
                if (region->node) {
                    forgetContactNode(region->node);
                    region->node->removeFromParentAndCleanup(true);
                }
                region->node = nullptr;
                region->isCreated = false;
                ++it;
            }
        }
    };
    stream(platformRegions, "platform", [](PLATFORM_REGION* r) { return BasePlatform::create(r); });
    stream(deadRegions, "death", [](DEAD_REGION* r) { return Death::create(r); });
}

void SimpleMap::generatePlatformPoints(const kb::PropertyMap& object, PLATFORM_REGION* region) const {
    const float k = objectScale();
    float w = number(object, "width") * k, h = number(object, "height") * k;
    float x = number(object, "x") * k, y = number(object, "y") * k;
    if (w != 0 || h != 0) {
        if (kb::findProperty(object, "type").asString().empty()) {
            region->bounds = kb::Rect(x, y, w, h);
            region->position = kb::Vec2(x, y);
            region->fixtureType = 2;
        } else {
            region->fixtureType = 3;
        }
        return;
    }
    region->fixtureType = readPolyline(object, x, y, region) ? 1 : 0;
}

void SimpleMap::generateDeadPoints(const kb::PropertyMap& object, DEAD_REGION* region) const {
    const float k = objectScale();
    readPolyline(object, number(object, "x") * k, number(object, "y") * k, region);
}

}  // namespace kobrisk
