#pragma once
// A particle system read from the property-list particle format (maxParticles, duration, life,
// angle, speed, gravity, radial and tangential acceleration, sizes, colours and rotations with
// their variances, gravity or radius emitter, blend function, named or embedded texture). It
// steps once per frame while on stage and is drawn as one batch of quads at its node's global
// z-order. Randomness comes from its own seeded generator, so runs repeat exactly.

#include <random>
#include <string>
#include <vector>

#include "core/Node.h"
#include "core/Renderer.h"
#include "render/PropertyList.h"
#include "render/Texture2D.h"

namespace kb {

struct ParticleConfig {
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType {
        /// Particles stay where they were emitted when the emitter moves.
        FREE,
        /// Particles follow the emitter's parent-space position but not its parent's moves.
        RELATIVE,
        /// Particles move with the emitter.
        GROUPED,
    };
    Mode mode = Mode::GRAVITY;
    PositionType positionType = PositionType::FREE;
    int maxParticles = 100;
    /// Seconds the emitter emits; −1 forever.
    float duration = -1;
    /// Particles per second; 0 takes maxParticles / life.
    float emissionRate = 0;
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;                                        // degrees, counter-clockwise from +x
    Vec2 sourcePositionVar;                                                // points
    float startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize −1: keep the start size
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;  // degrees, clockwise
    // gravity mode (points, seconds)
    Vec2 gravity;
    float speed = 100, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;
    // radius mode
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    BlendMode blend = BlendMode::NORMAL;
};

class ParticleSystemQuad : public Node {
public:
    /// Reads a particle file along the search paths; null (one log line) when it cannot be read.
    /// A texture that cannot be loaded is logged and replaced by a soft round dot.
    static ParticleSystemQuad* create(const std::string& plistFile);
    /// Reads and keeps a particle file now, so that a later create reads nothing; false (logged)
    /// when it cannot be read.
    static bool preloadFile(const std::string& plistFile);
    /// A system from a configuration (texture null: the round dot).
    static ParticleSystemQuad* createWithConfig(const ParticleConfig& config, Texture2D* texture = nullptr);
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const PlistValue& dictionary, const std::string& directory, const std::string& nameForLog);
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);

    // running
    /// Stops emitting; live particles play out.
    void stopSystem();
    /// Removes every particle and starts emitting again.
    void resetSystem();
    bool isActive() const { return active; }
    size_t getParticleCount() const { return particles.size(); }
    /// When set, the system removes itself from its parent once it has stopped and is empty.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }
    /// Seeds the generator (a fixed seed is used otherwise).
    void setSeed(uint32_t seed) { randomEngine.seed(seed); }

    // configuration
    const ParticleConfig& getConfig() const { return config; }
    void setConfig(const ParticleConfig& config);
    float getDuration() const { return config.duration; }
    void setDuration(float seconds) { config.duration = seconds; }
    int getTotalParticles() const { return config.maxParticles; }
    void setTotalParticles(int count);
    void setPositionType(ParticleConfig::PositionType type) { config.positionType = type; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture.get(); }
    void setBlendMode(BlendMode blend) { config.blend = blend; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const DrawContext& context) override;

    /// Public for subclasses' create factories; use a create function otherwise.
    ParticleSystemQuad() = default;

private:
    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    float random11();
    void addParticle();
    Vec2 emitterOrigin() const;

    ParticleConfig config;
    RefPtr<Texture2D> texture;
    std::vector<Particle> particles;
    std::mt19937 randomEngine{0x5eedu};
    bool active = true;
    bool autoRemoveOnFinish = false;
    float elapsed = 0;
    float emitCounter = 0;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

}  // namespace kb
