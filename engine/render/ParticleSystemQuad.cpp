/*
 * Loads particle settings from property-list files and runs and draws the emitters built from
 * them. A file is parsed once into a definition held in a process-wide cache. Creating a system
 * copies its settings out of that cache and shares its texture. While the node is on stage, the
 * frame update emits new particles, ages and moves the live ones, and can remove a finished system
 * from its parent. Drawing turns the live particles into one batch of textured quads and changes
 * no particle.
 */
#include "render/ParticleSystemQuad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "render/TextureCache.h"

namespace kb {

namespace {
constexpr const char* kTag = "Particles";
// Four vertices a particle and 16-bit indices: beyond this one batch cannot address them all.
constexpr int kMaxParticles = 16000;
constexpr const char* kDotKey = "<particle-dot>";

// GL blend factors as particle files write them.
constexpr int kGlOne = 1, kGlSrcAlpha = 0x302, kGlDstColor = 0x306;

// Builds the fallback texture on first use and keeps it in the texture cache, so all systems
// without an image of their own share one dot. The pixels are white throughout and only alpha
// varies, which lets the particle colour tint it.
Texture2D* defaultDot() {
    if (Texture2D* t = TextureCache::getInstance()->getTextureForKey(kDotKey)) return t;
    constexpr int n = 32;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measures from the pixel's centre, scaled so that the image edge is at 1: x = 0 gives
            // -0.97 and x = 31 gives 0.97, so the dot is symmetric.
            float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
            // Corner pixels lie further than 1 from the middle; the clamp makes them transparent
            // and keeps the square root below from getting a negative number.
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = &px[(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // The square root widens the bright core: halfway out, 0.5 becomes 0.71, an alpha of
            // 180 instead of 128.
            p[3] = static_cast<uint8_t>(std::lround(std::sqrt(a) * 255));
        }
    Texture2D* t = Texture2D::createWithRGBA(px.data(), n, n);
    TextureCache::getInstance()->addTexture(t, kDotKey);
    return t;
}

Color4F colorFrom(const PlistValue& d, const std::string& prefix, const Color4F& fallback) {
    return Color4F(d[prefix + "Red"].asFloat(fallback.r), d[prefix + "Green"].asFloat(fallback.g),
                   d[prefix + "Blue"].asFloat(fallback.b), d[prefix + "Alpha"].asFloat(fallback.a));
}

Color4F clampColor(const Color4F& c) {
    return Color4F(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                   std::clamp(c.a, 0.0f, 1.0f));
}

// What a particle file says: the configuration, the emitter's start position and the texture
// (null: the round dot). False (logged) when the file has no particles.
struct ParticleDefinition {
    ParticleConfig config;
    Vec2 position;
    RefPtr<Texture2D> texture;
};

// Translates the file's keys into a config, then finds the texture. On false, `out` is already
// partly filled, so callers must discard it.
bool readDefinition(const PlistValue& d, const std::string& directory, const std::string& nameForLog,
                    ParticleDefinition& out) {
    ParticleConfig& c = out.config;
    c.maxParticles = d["maxParticles"].asInt(0);
    c.duration = d["duration"].asFloat(-1);
    // Only the exact value 1 selects RADIUS; any other number falls back to GRAVITY.
    c.mode = d["emitterType"].asInt(0) == 1 ? ParticleConfig::Mode::RADIUS : ParticleConfig::Mode::GRAVITY;
    int positionType = d["positionType"].asInt(0);
    c.positionType = positionType == 2   ? ParticleConfig::PositionType::GROUPED
                     : positionType == 1 ? ParticleConfig::PositionType::RELATIVE
                                         : ParticleConfig::PositionType::FREE;
    c.life = d["particleLifespan"].asFloat(1);
    c.lifeVar = d["particleLifespanVariance"].asFloat(0);
    // A rate of 0 does not mean silence: update() then derives the rate from maxParticles and
    // life.
    c.emissionRate = d["emissionRate"].asFloat(0);
    c.angle = d["angle"].asFloat(0);
    c.angleVar = d["angleVariance"].asFloat(0);
    c.sourcePositionVar = Vec2(d["sourcePositionVariancex"].asFloat(0), d["sourcePositionVariancey"].asFloat(0));
    c.startSize = d["startParticleSize"].asFloat(10);
    c.startSizeVar = d["startParticleSizeVariance"].asFloat(0);
    // A negative end size is a marker, not a size: addParticle() then keeps the particle at its
    // start size for life.
    c.endSize = d["finishParticleSize"].asFloat(-1);
    c.endSizeVar = d["finishParticleSizeVariance"].asFloat(0);
    c.startColor = colorFrom(d, "startColor", Color4F(1, 1, 1, 1));
    c.startColorVar = colorFrom(d, "startColorVariance", Color4F(0, 0, 0, 0));
    c.endColor = colorFrom(d, "finishColor", Color4F(1, 1, 1, 0));
    c.endColorVar = colorFrom(d, "finishColorVariance", Color4F(0, 0, 0, 0));
    c.startSpin = d["rotationStart"].asFloat(0);
    c.startSpinVar = d["rotationStartVariance"].asFloat(0);
    c.endSpin = d["rotationEnd"].asFloat(0);
    c.endSpinVar = d["rotationEndVariance"].asFloat(0);
    c.gravity = Vec2(d["gravityx"].asFloat(0), d["gravityy"].asFloat(0));
    c.speed = d["speed"].asFloat(0);
    c.speedVar = d["speedVariance"].asFloat(0);
    c.radialAccel = d["radialAcceleration"].asFloat(0);
    c.radialAccelVar = d["radialAccelVariance"].asFloat(0);
    c.tangentialAccel = d["tangentialAcceleration"].asFloat(0);
    c.tangentialAccelVar = d["tangentialAccelVariance"].asFloat(0);
    c.rotationIsDir = d["rotationIsDir"].asBool(false);
    // The file's maximum radius is where a particle starts and its minimum is where it ends, so
    // with the usual values particles spiral inwards.
    c.startRadius = d["maxRadius"].asFloat(0);
    c.startRadiusVar = d["maxRadiusVariance"].asFloat(0);
    c.endRadius = d["minRadius"].asFloat(0);
    c.endRadiusVar = d["minRadiusVariance"].asFloat(0);
    c.rotatePerSecond = d["rotatePerSecond"].asFloat(0);
    c.rotatePerSecondVar = d["rotatePerSecondVariance"].asFloat(0);
    // The destination factor is tested first, so a destination of kGlOne gives ADDITIVE whatever
    // the source is. Pairs that match neither test are drawn as NORMAL.
    int src = d["blendFuncSource"].asInt(kGlSrcAlpha), dst = d["blendFuncDestination"].asInt(0x303);
    if (dst == kGlOne) c.blend = BlendMode::ADDITIVE;
    else if (src == kGlDstColor) c.blend = BlendMode::MULTIPLY;
    else c.blend = BlendMode::NORMAL;
    if (c.maxParticles <= 0) {
        KB_LOGW(kTag, "particle file \"%s\" has no maxParticles", nameForLog.c_str());
        return false;
    }
    // The file's source position is the emitter's position in its designer; placing it is the
    // caller's job, but keep it as the start like the files expect.
    out.position = Vec2(d["sourcePositionx"].asFloat(0), d["sourcePositiony"].asFloat(0));

    Texture2D* texture = nullptr;
    std::string textureName = d["textureFileName"].asString();
    if (!textureName.empty()) {
        // An image beside the particle file wins over one that is found by the bare name.
        std::string besideFile =
            FileUtils::isAbsolutePath(textureName) ? textureName : FileUtils::joinPath(directory, textureName);
        if (FileUtils::getInstance().isFileExist(besideFile))
            texture = TextureCache::getInstance()->addImage(besideFile);
        else if (FileUtils::getInstance().isFileExist(textureName))
            texture = TextureCache::getInstance()->addImage(textureName);
    }
    std::string embedded = d["textureImageData"].asString();
    if (!texture && !embedded.empty()) {
        // The key includes the particle file's name, so two files that embed different images
        // under the same texture name do not share a cache entry.
        std::string key = nameForLog + "#" + textureName;
        texture = TextureCache::getInstance()->getTextureForKey(key);
        if (!texture) {
            std::optional<std::vector<uint8_t>> bytes = decodeBase64(embedded);
            if (bytes) {
                std::optional<std::vector<uint8_t>> inflated = inflateData(*bytes);
                // The embedded bytes may be compressed or a plain image file; when inflating
                // yields nothing, the decoded bytes are used as they are.
                const std::vector<uint8_t>& image = inflated ? *inflated : *bytes;
                texture = Texture2D::createWithImageData(image.data(), image.size(), key);
                if (texture) TextureCache::getInstance()->addTexture(texture, key);
            }
        }
    }
    if (!texture && (!textureName.empty() || !embedded.empty()))
        KB_LOGW(kTag, "particle file \"%s\": texture \"%s\" cannot be loaded; using a round dot", nameForLog.c_str(),
                textureName.c_str());
    // May be null, which is not an error: setTexture() puts the round dot in its place.
    out.texture = texture;
    return true;
}

// Parsed particle files by name, so that a system made again (a burst on every pick-up) reads
// no file; dropped when the search paths change.
struct DefinitionCache {
    unsigned generation = 0;
    std::unordered_map<std::string, ParticleDefinition> byFile;
};

// Every access to the cache goes through here, so the generation check cannot be missed. Clearing
// the map invalidates the pointers that definitionOf() handed out earlier; use them at once and do
// not store them.
DefinitionCache& definitions() {
    static DefinitionCache cache;
    const unsigned generation = FileUtils::getInstance().getSearchPathsGeneration();
    if (cache.generation != generation) {
        cache.byFile.clear();
        cache.generation = generation;
    }
    return cache;
}


// The file's definition, read on first use and kept; null (logged) when it cannot be read.
const ParticleDefinition* definitionOf(const std::string& plistFile) {
    // Map entries keep their address when others are added, so the returned pointer survives later
    // loads, until the cache is cleared. Failures are not remembered: a missing file is searched
    // for and logged again on each call.
    DefinitionCache& cache = definitions();
    if (auto known = cache.byFile.find(plistFile); known != cache.byFile.end()) return &known->second;
    std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
    if (full.empty()) {
        KB_LOGW(kTag, "particle file \"%s\" not found", plistFile.c_str());
        return nullptr;
    }
    std::optional<std::string> text = FileUtils::getInstance().getStringFromFile(full);
    if (!text) return nullptr;
    PlistParseResult parsed = parsePropertyList(*text);
    if (!parsed.ok() || !parsed.root.isDictionary()) {
        KB_LOGW(kTag, "particle file \"%s\" is not a property list: %s", plistFile.c_str(),
                parsed.ok() ? "the root is not a dictionary" : parsed.error.c_str());
        return nullptr;
    }
    ParticleDefinition definition;
    // The directory comes from the resolved path, so a texture is looked for beside the file
    // actually read, not relative to the name that was asked for.
    if (!readDefinition(parsed.root, FileUtils::directoryOf(full), plistFile, definition)) return nullptr;
    return &cache.byFile.emplace(plistFile, std::move(definition)).first->second;
}
}  // namespace

// Returns an autoreleased system, or null when the file gives no usable definition; the caller
// must retain it or add it to a parent to keep it.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new (std::nothrow) ParticleSystemQuad();
    if (p && p->initWithFile(plistFile)) return static_cast<ParticleSystemQuad*>(p->autorelease());
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* p = new (std::nothrow) ParticleSystemQuad();
    if (p && p->initWithConfig(config, texture)) return static_cast<ParticleSystemQuad*>(p->autorelease());
    delete p;
    return nullptr;
}

// Parses the file and loads its texture ahead of time, so that a later create() with the same name
// finds the definition ready.
bool ParticleSystemQuad::preloadFile(const std::string& plistFile) { return definitionOf(plistFile) != nullptr; }

bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    const ParticleDefinition* known = definitionOf(plistFile);
    if (!known) return false;
    setPosition(known->position);
    return initWithConfig(known->config, known->texture.get());
}

// Bypasses the definition cache and parses on every call. nameForLog is also part of the cache key
// of an embedded image, so dictionaries with different embedded images need different names.
bool ParticleSystemQuad::initWithDictionary(const PlistValue& d, const std::string& directory,
                                            const std::string& nameForLog) {
    ParticleDefinition definition;
    if (!readDefinition(d, directory, nameForLog, definition)) return false;
    setPosition(definition.position);
    return initWithConfig(definition.config, definition.texture.get());
}

bool ParticleSystemQuad::initWithConfig(const ParticleConfig& settings, Texture2D* image) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setConfig(settings);
    setTexture(image);
    // Reserves from the member, not from `settings`: setConfig() has already limited the count, so
    // a negative or huge value never reaches the cast.
    particles.reserve(static_cast<size_t>(config.maxParticles));
    active = true;
    return true;
}

void ParticleSystemQuad::setConfig(const ParticleConfig& settings) {
    config = settings;
    // Must follow the copy above, because it replaces the raw count with the limited one.
    setTotalParticles(settings.maxParticles);
    if (config.life < 0) config.life = 0;
}

// The cap keeps indices within 16 bits: 16000 particles make 64000 vertices, so the highest index
// is 63999. Lowering the count below the number of live particles drops the ones at the end of the
// list at once.
void ParticleSystemQuad::setTotalParticles(int count) {
    if (count > kMaxParticles) {
        KB_LOGW(kTag, "%d particles asked for; keeping %d", count, kMaxParticles);
        count = kMaxParticles;
    }
    config.maxParticles = std::max(count, 0);
    if (particles.size() > static_cast<size_t>(config.maxParticles)) particles.resize(config.maxParticles);
}

// Null selects the round dot.
void ParticleSystemQuad::setTexture(Texture2D* value) { texture = value ? value : defaultDot(); }

// Updates are scheduled only between onEnter() and onExit(), so off stage the particles stay
// frozen rather than ageing.
void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystemQuad::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Ends emission only; live particles play out their remaining time. resetSystem() starts it again.
void ParticleSystemQuad::stopSystem() {
    active = false;
    elapsed = config.duration;
    emitCounter = 0;
}

// Restarts from nothing: particles still alive vanish immediately, unlike with stopSystem().
void ParticleSystemQuad::resetSystem() {
    active = true;
    elapsed = 0;
    emitCounter = 0;
    particles.clear();
}

// A uniform number from -1 up to 1. Used as base + variance * random11(), it spreads values evenly
// on both sides of the base: 10 with variance 3 gives 7 to 13.
float ParticleSystemQuad::random11() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(randomEngine); }

// The emitter's place in the space its particles are tied to: the world for FREE, the parent for
// RELATIVE, the emitter itself for GROUPED. addParticle() stores it at birth and draw() subtracts
// the current one, so both must use this same function.
Vec2 ParticleSystemQuad::emitterOrigin() const {
    switch (config.positionType) {
        case ParticleConfig::PositionType::FREE: return convertToWorldSpace(Vec2::ZERO);
        case ParticleConfig::PositionType::RELATIVE: return position;
        case ParticleConfig::PositionType::GROUPED: return Vec2::ZERO;
    }
    return Vec2::ZERO;
}

// Rolls the random values once, at birth, and turns each start and end pair into a change per
// second, so that update() only has to add delta * dt.
void ParticleSystemQuad::addParticle() {
    const ParticleConfig& c = config;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());
    p.pos = Vec2(c.sourcePositionVar.x * random11(), c.sourcePositionVar.y * random11());
    p.startPos = emitterOrigin();
    // Keeps the divisions below finite when the lifetime is 0. The particle's own timeToLive stays
    // 0, so the next ageing pass removes it.
    const float ttl = std::max(p.timeToLive, 1e-4f);

    Color4F start = clampColor(
        Color4F(c.startColor.r + c.startColorVar.r * random11(), c.startColor.g + c.startColorVar.g * random11(),
                c.startColor.b + c.startColorVar.b * random11(), c.startColor.a + c.startColorVar.a * random11()));
    Color4F end =
        clampColor(Color4F(c.endColor.r + c.endColorVar.r * random11(), c.endColor.g + c.endColorVar.g * random11(),
                           c.endColor.b + c.endColorVar.b * random11(), c.endColor.a + c.endColorVar.a * random11()));
    p.color = start;
    // For example, alpha going from 1 to 0 over 2 seconds gives -0.5 per second. Both ends are
    // clamped first, so the fade stays in range for the whole life.
    p.deltaColor =
        Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl);

    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    p.size = startSize;
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * random11());
        p.deltaSize = (endSize - startSize) / ttl;
    }
    float startSpin = c.startSpin + c.startSpinVar * random11();
    float endSpin = c.endSpin + c.endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;

    float a = degreesToRadians(c.angle + c.angleVar * random11());
    if (c.mode == ParticleConfig::Mode::GRAVITY) {
        float speed = c.speed + c.speedVar * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
        // Negated because atan2 counts anticlockwise while draw() treats positive rotation as
        // clockwise. It is set from the launch direction only; later bends in the path do not turn
        // the particle.
        if (c.rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        float startRadius = c.startRadius + c.startRadiusVar * random11();
        float endRadius = c.endRadius + c.endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = a;
        // Despite its name this field holds radians per second, matching p.angle, which is in
        // radians too.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVar * random11());
    }
    particles.push_back(p);
}

// Emits first, then ages and moves, so particles born in this call also advance by the full dt.
// Removal from the parent comes last because the object may not outlive it.
void ParticleSystemQuad::update(float dt) {
    const ParticleConfig& c = config;
    if (active) {
        // Without an explicit rate, the system emits just fast enough to stay full: 100 particles
        // living 2 seconds give 50 a second.
        float rate = c.emissionRate > 0 ? c.emissionRate : (c.life > 0 ? c.maxParticles / c.life : 0);
        if (rate > 0) {
            float interval = 1.0f / rate;
            // Time accumulates so that emission does not depend on the frame rate: with an
            // interval of 0.02, a dt of 0.05 emits two particles and carries 0.01 over to the next
            // frame.
            if (particles.size() < static_cast<size_t>(c.maxParticles)) emitCounter += dt;
            while (particles.size() < static_cast<size_t>(c.maxParticles) && emitCounter > 0 &&
                   emitCounter >= interval) {
                addParticle();
                emitCounter -= interval;
            }
            // Drops the time saved up while the system is full; otherwise it would come out as a
            // burst once particles die.
            if (particles.size() >= static_cast<size_t>(c.maxParticles)) emitCounter = 0;
        }
        elapsed += dt;
        // A negative duration runs until stopSystem() is called; a duration of 0 stops after one
        // update.
        if (c.duration >= 0 && elapsed >= c.duration) stopSystem();
    }

    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Fills the gap with the last particle instead of shifting the rest, so the order is
            // not kept. The index must not advance here, since the moved particle has yet to be
            // aged.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        if (c.mode == ParticleConfig::Mode::GRAVITY) {
            // p.pos is relative to the birth origin, so radial points away from that origin, and
            // tangential is the same direction turned a quarter turn anticlockwise.
            Vec2 radial = p.pos.getNormalized();
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            Vec2 accel = radial * p.radialAccel + tangential + c.gravity;
            // Velocity changes before position, so the move already uses this frame's
            // acceleration.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is recomputed from angle and radius, replacing the old one. The minus
            // signs put angle 0 on the left: radius 50 gives (-50, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Waits until emission has ended and the last particle is gone, so an effect is not cut off.
    // An endless system gets here only after stopSystem().
    if (!active && particles.empty() && autoRemoveOnFinish && parent) {
        unscheduleUpdate();
        RefPtr<Node> keep(this);  // alive until this call returns
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const DrawContext& context) {
    if (!renderer || particles.empty() || context.opacity == 0) return;
    Vec2 origin = emitterOrigin();
    const AffineTransform& t = context.transform;
    vertices.clear();
    indices.clear();
    for (const Particle& p : particles) {
        Vec2 centre = p.pos;
        // Undoes the emitter's movement since the particle's birth: born at x = 100 with the
        // emitter now at 130, the offset is -30 and the particle stays where it was. GROUPED
        // particles skip this and travel with the emitter.
        if (config.positionType != ParticleConfig::PositionType::GROUPED) centre += p.startPos - origin;
        Color4F cf = clampColor(p.color);
        // Clamping first keeps each product within the range of a byte, as the cast does not limit
        // it.
        Color4B col(static_cast<uint8_t>(cf.r * context.color.r), static_cast<uint8_t>(cf.g * context.color.g),
                    static_cast<uint8_t>(cf.b * context.color.b), static_cast<uint8_t>(cf.a * context.opacity));
        // Skipped particles add no vertices, so the base index below has to come from the vertex
        // count and not from the particle's position in the list.
        if (col.a == 0 || p.size <= 0) continue;
        float h = p.size / 2;
        float r = -degreesToRadians(p.rotation);
        float cr = std::cos(r), sr = std::sin(r);
        // Rotates the corner around the particle's centre before applying the node's transform, so
        // the node's scale and rotation act on the finished quad.
        auto corner = [&](float x, float y) { return t.apply(centre + Vec2(x * cr - y * sr, x * sr + y * cr)); };
        uint16_t base = static_cast<uint16_t>(vertices.size());
        // The corners run round the quad, with v falling as y rises; the index pattern below
        // splits it along the diagonal from the first corner to the third.
        vertices.push_back({corner(-h, -h), {0, 1}, col});
        vertices.push_back({corner(h, -h), {1, 1}, col});
        vertices.push_back({corner(h, h), {1, 0}, col});
        vertices.push_back({corner(-h, h), {0, 0}, col});
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
    }
    if (!indices.empty())
        renderer->drawTriangles(texture.get(), vertices.data(), vertices.size(), indices.data(), indices.size(),
                                config.blend);
}

}  // namespace kb
