// Any bytes as a particle file (a property list, perhaps with an embedded gzip'd image): the
// emitter is refused or runs a few seconds of frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Ref.h"
#include "render/ParticleSystemQuad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = kbfuzz::scratchDir() + "/particle/fuzz.plist";
    kbfuzz::writeFile(file, data, size);
    if (kb::RefPtr<kb::ParticleSystemQuad> particles = kb::ParticleSystemQuad::create(file)) {
        for (int frame = 0; frame < 120; ++frame) particles->update(1.0f / 60);
    }
    kb::AutoreleasePool::getInstance().clear();
    return 0;
}
