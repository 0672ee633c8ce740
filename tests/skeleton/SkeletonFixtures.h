#pragma once
// Small hand-written skeletons and atlases shared by the skeleton suites, and a renderer that
// records what it is asked to draw.

#include <string>
#include <vector>

#include "core/Renderer.h"
#include "render/Texture2D.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

namespace sktest {

// Page 64 × 32: "body" red at (0,0) 20×10, "body2" green at (20,0) 20×10, "arm" blue at (0,10) 4×8.
inline const char* kAtlas = R"(
page.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: -1
body2
  rotate: false
  xy: 20, 0
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: -1
arm
  rotate: false
  xy: 0, 10
  size: 4, 8
  orig: 4, 8
  offset: 0, 0
  index: -1
)";

// root at the origin; body 10 right of it; arm at the end of body (20 along), turned 90°.
// "ease" is a bezier whose time runs linearly and whose value goes as t³ (0.125 at halfway).
// The hero-like skin "skin_2" shows "body" from the region "body2".
inline const char* kSkeleton = R"({
"skeleton": {"hash": "fixture", "spine": "3.8.99"},
"bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "length": 20, "x": 10, "y": 0},
  {"name": "arm", "parent": "body", "x": 20, "y": 0, "rotation": 90}
],
"slots": [
  {"name": "bodySlot", "bone": "body", "attachment": "body"},
  {"name": "armSlot", "bone": "arm", "color": "ff000080", "attachment": "arm"},
  {"name": "hatSlot", "bone": "body"}
],
"skins": [
  {"name": "default", "attachments": {
    "bodySlot": {"body": {"x": 10, "width": 20, "height": 10}},
    "armSlot": {"arm": {"width": 4, "height": 8}}
  }},
  {"name": "skin_2", "attachments": {
    "bodySlot": {"body": {"path": "body2", "x": 10, "width": 20, "height": 10}}
  }}
],
"animations": {
  "move": {"bones": {"body": {
    "rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
    "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 20}],
    "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 3}]
  }}},
  "steps": {"bones": {"body": {"rotate": [{"time": 0, "angle": 0, "curve": "stepped"}, {"time": 1, "angle": 90}]}}},
  "ease": {"bones": {"body": {"rotate": [{"time": 0, "angle": 0, "curve": 0.333333, "c2": 0, "c3": 0.666667, "c4": 0},
                                          {"time": 1, "angle": 90}]}}},
  "easeOld": {"bones": {"body": {"rotate": [{"time": 0, "angle": 0, "curve": [0.333333, 0, 0.666667, 0]},
                                             {"time": 1, "angle": 90}]}}},
  "wrap": {"bones": {"body": {"rotate": [{"time": 0, "value": 170}, {"time": 1, "value": -170}]}}},
  "blink": {"slots": {"armSlot": {"attachment": [{"time": 0.5, "name": null}, {"time": 1, "name": "arm"}]}}},
  "fade": {"slots": {"armSlot": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}]}}},
  "swap": {"drawOrder": [{"time": 0.5, "offsets": [{"slot": "bodySlot", "offset": 1}]}, {"time": 1}],
           "bones": {"root": {"translate": [{"time": 1, "x": 0, "y": 0}]}}},
  "short": {"bones": {"body": {"translate": [{"time": 0, "x": 0}, {"time": 0.5, "x": 5}]}}},
  "idle": {"bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}}
}
})";

/// The atlas over an in-memory page: the texture is registered in the cache under the page's path.
kb::Atlas* makeAtlas(const std::string& text = kAtlas);
/// The fixture skeleton read at `scale` with makeAtlas().
kb::SkeletonData* makeData(float scale = 1, const std::string& json = kSkeleton);
/// A 64 × 32 page: red, green and blue where the fixture's regions are, transparent elsewhere.
kb::Texture2D* makePageTexture();

struct DrawCall {
    kb::Texture2D* texture;
    std::vector<kb::Vertex> vertices;
    std::vector<uint16_t> indices;
    kb::BlendMode blend;
};

class RecordingRenderer : public kb::Renderer {
public:
    void drawSolidRect(const kb::DrawContext&, const kb::Rect&, const kb::Color4B&) override {}
    void drawTriangles(kb::Texture2D* texture, const kb::Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, kb::BlendMode blend) override {
        calls.push_back({texture, std::vector<kb::Vertex>(vertices, vertices + vertexCount),
                         std::vector<uint16_t>(indices, indices + indexCount), blend});
    }
    /// Every drawn quad (4 vertices each, in drawing order) across all calls.
    std::vector<std::vector<kb::Vertex>> quads() const;
    std::vector<DrawCall> calls;
};

/// The axis-aligned bounds of some vertices.
kb::Rect bounds(const std::vector<kb::Vertex>& vertices);

}  // namespace sktest
