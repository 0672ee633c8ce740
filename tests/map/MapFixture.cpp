/*
 * Writes small tile-map files from character drawings and plays them in a physics scene that moves
 * only when a test says so. A test registers tiles and adds layers and then regions to the
 * builder, writes the file, and hands its path to the map fixture, which loads it under a host
 * node, starts it and advances it frame by frame. Layers have to come before regions, because
 * region heights are converted using the map height known at that moment. The frame helpers fill
 * the shared sprite frame cache with plain white pictures, so no asset files are needed for them.
 */
#include "MapFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnvironment.h"
#include "model/GameObject.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "player/Player.h"
#include "render/SpriteFrame.h"
#include "render/SpriteFrameCache.h"
#include "render/Texture2D.h"
#include "scene/LevelScore.h"

namespace kbtest {

TmxBuilder::TmxBuilder() = default;

// Ids start at 1 because 0 means an empty cell in the file. Registering a character again points
// it at the new tile; the old one stays in the tile set, so the ids after it do not shift.
TmxBuilder& TmxBuilder::tile(char c, FixtureTile t) {
    _ids[c] = static_cast<int>(_tiles.size()) + 1;
    _tiles.push_back(std::move(t));
    return *this;
}

TmxBuilder& TmxBuilder::layer(const std::string& name, const std::vector<std::string>& rows) {
    _layers.emplace_back(name, rows);
    return *this;
}

// The longest row of any layer sets the width, and 0 comes back when there are no layers yet.
int TmxBuilder::width() const {
    size_t w = 0;
    for (auto& [n, rows] : _layers)
        for (auto& r : rows) w = std::max(w, r.size());
    return static_cast<int>(w);
}

int TmxBuilder::height() const {
    size_t h = 0;
    for (auto& [n, rows] : _layers) h = std::max(h, rows.size());
    return static_cast<int>(h);
}

// Turns a row counted from the bottom into the file's y, which grows downwards. In a map 10 rows
// high, a rectangle at row 2 with height 1 gets y = (10 - 2 - 1) * 128 = 896. Layers added later
// that make the map taller would leave this value out of place.
TmxBuilder& TmxBuilder::platformRect(float column, float row, float w, float h, const std::string& type) {
    // Tiled measures y down from the top to the object's top edge.
    _objects.push_back({"Platforms", column * 128, 0, w * 128, h * 128, type, {}});
    _objects.back().y = (static_cast<float>(height()) - row - h) * 128;
    return *this;
}

// Only the start point depends on the map height: row 2 of 10 gives y = 8 * 128 = 1024. The points
// are relative to it, so they are just scaled and flipped, and (3, 1) becomes (384, -128).
TmxBuilder& TmxBuilder::platformLine(float column, float row, const std::vector<std::pair<float, float>>& points) {
    Object o{"Platforms", column * 128, (static_cast<float>(height()) - row) * 128, 0, 0, "", {}};
    for (auto [x, y] : points) o.points.emplace_back(x * 128, -y * 128);
    _objects.push_back(o);
    return *this;
}

// Same conversion as platformLine(), stored under the Death group.
TmxBuilder& TmxBuilder::deathLine(float column, float row, const std::vector<std::pair<float, float>>& points) {
    Object o{"Death", column * 128, (static_cast<float>(height()) - row) * 128, 0, 0, "", {}};
    for (auto [x, y] : points) o.points.emplace_back(x * 128, -y * 128);
    _objects.push_back(o);
    return *this;
}

std::string TmxBuilder::xml() const {
    const int w = width(), h = height();
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
        << w << "\" height=\"" << h
        << "\" tilewidth=\"128\" tileheight=\"128\" infinite=\"0\" nextlayerid=\"20\" nextobjectid=\""
        << _objects.size() + 1 << "\">\n";
    out << " <tileset firstgid=\"1\" name=\"kinds\" tilewidth=\"128\" tileheight=\"128\" tilecount=\"" << _tiles.size()
        << "\" columns=\"0\">\n";
    // The id written is local to the tile set and starts at 0. With firstgid 1, tile i is gid i +
    // 1, the number tile() stored for its character.
    for (size_t i = 0; i < _tiles.size(); ++i) {
        const FixtureTile& t = _tiles[i];
        out << "  <tile id=\"" << i << "\"><properties>\n";
        out << "   <property name=\"ObjectType\" value=\"" << t.objectType << "\"/>\n";
        // String properties carry no type attribute, as string is the format's default; ints and
        // floats must name theirs.
        for (auto& [k, v] : t.strings) out << "   <property name=\"" << k << "\" value=\"" << v << "\"/>\n";
        for (auto& [k, v] : t.ints) out << "   <property name=\"" << k << "\" type=\"int\" value=\"" << v << "\"/>\n";
        for (auto& [k, v] : t.floats)
            out << "   <property name=\"" << k << "\" type=\"float\" value=\"" << v << "\"/>\n";
        out << "  </properties></tile>\n";
    }
    out << " </tileset>\n";
    // Runs on through the tile layers and then the object groups, so no two of them share an id.
    int id = 1;
    for (auto& [name, rows] : _layers) {
        out << " <layer id=\"" << id++ << "\" name=\"" << name << "\" width=\"" << w << "\" height=\"" << h << "\">\n";
        out << "  <data encoding=\"csv\">\n";
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                // A row that is too short, or missing altogether, reads as blanks, so each layer
                // fills the full width and height the header announces.
                char ch = r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[static_cast<size_t>(r)].size())
                              ? rows[static_cast<size_t>(r)][static_cast<size_t>(c)]
                              : ' ';
                auto it = _ids.find(ch);
                // Any character that was never registered becomes 0. That is how spaces and dots
                // work, and a mistyped letter likewise turns into an empty cell.
                out << (it == _ids.end() ? 0 : it->second);
                // A comma follows every cell except the very last, row ends included, as the CSV
                // data is one continuous list.
                if (r != h - 1 || c != w - 1) out << ",";
            }
            out << "\n";
        }
        out << "  </data>\n </layer>\n";
    }
    // Both groups are written even when empty, so a level without regions still has them.
    for (const char* group : {"Platforms", "Death"}) {
        out << " <objectgroup id=\"" << id++ << "\" name=\"" << group << "\">\n";
        int oid = 1;
        for (auto& o : _objects) {
            if (o.group != group) {
                // Objects of the other group are counted too. An object's id is thus its place in
                // the whole list plus 1, unique across both groups and below the nextobjectid in
                // the header.
                ++oid;
                continue;
            }
            out << "  <object id=\"" << oid++ << "\" x=\"" << o.x << "\" y=\"" << o.y << "\"";
            if (!o.type.empty()) out << " type=\"" << o.type << "\"";
            // Having no points is what marks a rectangle; a polyline is written without width and
            // height.
            if (o.points.empty()) {
                out << " width=\"" << o.w << "\" height=\"" << o.h << "\"/>\n";
            } else {
                out << ">\n   <polyline points=\"";
                for (size_t i = 0; i < o.points.size(); ++i)
                    out << (i ? " " : "") << o.points[i].first << "," << o.points[i].second;
                out << "\"/>\n  </object>\n";
            }
        }
        out << " </objectgroup>\n";
    }
    out << "</map>\n";
    return out.str();
}

std::string TmxBuilder::write(const std::string& name) const {
    std::string dir = makeTempDir("level");
    std::string path = dir + "/" + name;
    // The stream is a temporary, closed at the end of this line, so the file is complete before
    // the path is returned.
    std::ofstream(path) << xml();
    return path;
}

// Case matters: R is a rock with a picture and r one without. Space and dot must stay unregistered
// to keep meaning empty.
TmxBuilder standardTiles() {
    TmxBuilder b;
    b.tile('G', {"Ground", {{"ImageIndex", "ground_1.png"}}, {{"Amount", 1}}, {}});
    b.tile('W', {"WeakRock", {{"ImageIndex", "weakrock_1.png"}}, {{"Amount", 2}}, {}});
    b.tile('R', {"Rock", {{"ImageIndex", "rock_1.png"}}, {}, {}});
    b.tile('r', {"Rock", {}, {}, {}});  // no ImageIndex: nothing
    b.tile('S', {"StartPoint", {}, {}, {}});
    b.tile('C', {"Complete", {}, {}, {}});
    b.tile('L', {"CompleteLine", {}, {}, {}});
    b.tile('I', {"Invisible", {}, {}, {}});
    b.tile('T', {"Tutorial", {}, {{"ID", 1}}, {}});
    b.tile('D', {"Depth", {}, {}, {}});
    return b;
}

// All frames share one opaque white 64 × 64 texture, each cut from its top left corner, so a size
// should not exceed 64 either way. A failed ASSERT leaves only this helper, not the calling test.
void addBlankFrames(const std::vector<std::pair<std::string, kb::Size>>& frames) {
    auto* cache = kb::SpriteFrameCache::getInstance();
    std::vector<uint8_t> pixels(64 * 64 * 4, 255);
    kb::Texture2D* texture = kb::Texture2D::createWithRGBA(pixels.data(), 64, 64);
    ASSERT_NE(texture, nullptr);
    for (const auto& [name, size] : frames)
        cache->addSpriteFrame(kb::SpriteFrame::createWithTexture(texture, kb::Rect(kb::Vec2::ZERO, size)), name);
}

void loadFixtureFrames() {
    // The cache outlives a single test, and SetUp() calls this each time, so the presence of the
    // hero's frame stands for the whole set.
    if (kb::SpriteFrameCache::getInstance()->getSpriteFrameByName("player.png")) return;
    std::vector<std::pair<std::string, kb::Size>> frames = {
        {"player.png", {24, 40}}, {"BLANK.png", {32, 32}}, {"TRANSPARENT.png", {32, 32}}};
    for (int i = 1; i <= 4; ++i) {
        frames.push_back({"ground_" + std::to_string(i) + ".png", {32, 64}});
        frames.push_back({"weakrock_" + std::to_string(i) + ".png", {32, 64}});
    }
    for (int i = 1; i <= 16; ++i) frames.push_back({"rock_" + std::to_string(i) + ".png", {32, 32}});
    addBlankFrames(frames);
}

void loadObjectFrames() {
    // Guarded by a frame of its own, so this set loads whether or not the fixture frames are there
    // already.
    if (kb::SpriteFrameCache::getInstance()->getSpriteFrameByName("sprite_fly.png")) return;
    addBlankFrames({{"sprite_fly.png", {26, 22}},
                    {"sprite_dummypanda.png", {32, 64}},
                    {"sprite_crazydog.png", {40, 26}},
                    {"sprite_dragonspike.png", {40, 36}},
                    {"sprite_flame.png", {12, 20}},
                    {"kunai.png", {28, 8}}});
}

// The dialog becomes a child of the host, so it lives in the scene tree like a real one while the
// map holds the returned pointer.
kb::Node* MapTest::Host::endDialog() {
    kb::Node* dialog = kb::Node::create();
    addChild(dialog);
    return dialog;
}

kb::Node* MapTest::Host::showGameOverDialog(kobrisk::SimpleMap&) {
    ++gameOvers;
    return endDialog();
}

kb::Node* MapTest::Host::showLevelCompleteDialog(kobrisk::SimpleMap&, bool askForRating) {
    completions.push_back(askForRating);
    return endDialog();
}

// Starts from a reset director and score, then runs one loop so that the scene has been entered
// before the test body begins. The map itself is left to load().
void MapTest::SetUp() {
    director->reset();
    director->setFrameSize(kb::Size(1280, 720));  // visible 640 × 360
    loadFixtureFrames();
    kobrisk::LevelScore::getInstance()->reset();
    // A static shared by all game objects. It stays off until start(), so a test can look at a
    // loaded map before any bodies may be made.
    kobrisk::GameObject::physicBodyCreatable = false;
    scene = kb::createSceneWithPhysics();
    world = scene->getPhysicsWorld();
    world->setGravity(kb::Vec2(0, -2656.25f));
    // With automatic stepping off, the engine loop does not advance physics, and frame() alone
    // decides when the world moves.
    world->setAutoStep(false);
    host = kb::createAutoreleased<Host>();
    scene->addChild(host);
    director->runWithScene(scene);
    director->mainLoop(kFrame);
}

void MapTest::TearDown() {
    // Static state would otherwise carry over into the next test.
    kobrisk::GameObject::physicBodyCreatable = false;
    director->reset();
}

// Uses EXPECT with a null return, since the fatal ASSERT form does not compile in a function that
// returns a value. The map is attached to the host before loadMap(), so it already has its parent
// while its contents are built.
kobrisk::SimpleMap* MapTest::load(const std::string& file, bool loadMap) {
    map = kobrisk::SimpleMap::createWithTileMapFile(file);
    EXPECT_NE(map, nullptr);
    if (!map) return nullptr;
    host->addChild(map);
    if (loadMap) map->loadMap();
    return map;
}

// Needs a map from load(). The flag is raised before createBody(), because it governs whether
// bodies may be made at all.
void MapTest::start() {
    kobrisk::GameObject::physicBodyCreatable = true;
    map->createBody();
}

void MapTest::frame(bool running) {
    // Three steps of 1/180 s add up to the 1/60 s of one frame. They come first, so the map's step
    // works with positions and contacts of this frame rather than the last.
    for (int i = 0; i < 3; ++i) world->step(1.0f / 180.0f);
    if (running) map->run();
    else map->idle();
    director->mainLoop(kFrame);
}

void MapTest::frames(int n, bool running) {
    for (int i = 0; i < n; ++i) frame(running);
}

// Null before a map is loaded.
kobrisk::Player* MapTest::hero() const { return map ? map->getPlayer() : nullptr; }

// Gives zero when there is no hero or he has no body yet, so a zero alone does not prove that he
// is standing still.
kb::Vec2 MapTest::heroVelocity() const {
    kb::PhysicsBody* body = hero() ? hero()->getPhysicsBody() : nullptr;
    return body ? body->getVelocity() : kb::Vec2::ZERO;
}

}  // namespace kbtest
