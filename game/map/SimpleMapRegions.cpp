// Turning the level's "Platforms" and "Death" objects into region records.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Director.h"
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
template <typename Region>
bool readPolyline(const kb::PropertyMap& object, float x, float y, Region* region) {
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
        auto* region = new PLATFORM_REGION();
        generatePlatformPoints(value.asMap(), region);
        platformRegions.push_back(region);
    }
}

void SimpleMap::createDeadObjects(const kb::TMXObjectGroup& group) {
    for (const kb::PropertyValue& value : group.getObjects()) {
        if (!value.isMap()) continue;
        auto* region = new DEAD_REGION();
        generateDeadPoints(value.asMap(), region);
        deadRegions.push_back(region);
    }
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
