/*
 * Spawns, moves, fades and draws the battle's particles, which live in one ObjectList.
 * SpawnParticles maps a type code to a burst and appends records whose per-update motion is worked
 * out once. UpdateParticles advances each record inside a list walk and erases faded ones in
 * place. ParticleSprites and DrawParticles map every record to a cell of the particle sheet under
 * the current battle view; both share SpriteOf, so their output matches.
 */
#include "game/arena/particles.h"

#include <cmath>

#include "engine/core/fresh_state.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "game/arena/battle_assets.h"
#include "game/flow/numeric_helpers.h"

ParticleGlobals particleGlobals;

namespace {

struct Burst {
    int32_t kind;
    bool cone;         // around the given angle, else in every direction
    float baseSpeed;   // plus RandomFloat(0, speedRange)
    float speedRange;
};

// The burst of a type, or kind 0 for a type that makes nothing.
Burst BurstOf(int32_t type) {
    // Type 13 gives kind 103, a cone at speed 2 plus up to 6; the 20s use type % 20, so type 23
    // also gives kind 103, spread in every direction.
    if (type >= 10 && type <= 16) return {100 + type % 10, true, 2.0f, 6.0f};
    if (type >= 20 && type <= 26) return {100 + type % 20, false, 2.0f, 10.0f};
    // Type 27 lies outside 20..26, so it gets kind 107, the kind whose colour cycles.
    if (type == 27) return {107, false, 2.0f, 10.0f};
    if (type >= 30 && type <= 36) return {100 + type % 30, false, 1.0f, 5.0f};
    return {0, false, 0.0f, 0.0f};
}

}  // namespace

void SpawnParticles(int32_t type, int32_t count, float angle, const float position[2]) {
    const Burst burst = BurstOf(type);
    if (burst.kind == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        Particle p{};
        // A random start frame staggers the animation cells within one burst.
        p.frame = RandomInt(0, 8);
        // A cone spreads up to 1.2 radians either side of the given angle; otherwise the direction
        // is uniform over a full turn.
        p.angle = burst.cone ? angle + RandomFloat(-1.2f, 1.2f) : RandomFloat(0.0f, TWO_PI_F);
        p.speed = burst.baseSpeed + RandomFloat(0.0f, burst.speedRange);
        p.kind = burst.kind;
        p.x = position[0];
        p.y = position[1];
        p.alpha = 1.0f;
        p.size = 1.0f;
        p.stepX = std::cos(static_cast<double>(p.angle)) * p.speed;
        p.stepY = std::sin(static_cast<double>(p.angle)) * p.speed;
        particleList.Append(p);
    }
}

void UpdateParticles() {
    WalkObjectList(particleList, [](int32_t i) {
        Particle& p = particleList[i];
        ++p.frame;
        // The position is summed in double with the precomputed step, then narrowed back to float
        // on each update.
        p.x = static_cast<float>(p.x + p.stepX);
        p.y = static_cast<float>(p.y + p.stepY);
        // Single-precision steps: a particle goes on its 51st update.
        p.alpha -= 0.02f;
        p.size -= 0.02f;
        // Returning Erase lets the walk drop the record without moving its index, so the next
        // record is visited at the same index.
        return p.alpha <= 0.0f ? WalkStep::Erase : WalkStep::Keep;
    });
}

namespace {

ParticleSprite SpriteOf(const Particle& p) {
    // The half-size comes from ten times the particle's size through ScreenLength, so the sprite
    // shrinks as size falls.
    const int32_t half = ScreenLength(p.size * 10.0);
    // The column advances every second frame and wraps at 8; for example, frame 13 gives column 6.
    // Kind 107 takes its row from frame % 7, which cycles the colours; other kinds use their
    // colour number as the row.
    const int32_t column = p.frame / 2 % 8;
    const int32_t row = p.kind == 107 ? p.frame % 7 : p.kind % 100;
    // Cells sit on a 24-pixel grid; for example, column 2, row 3 reads x 48..71 and y 72..95.
    const ScreenRect source{24 * column, 24 * row, 24 * column + 23, 24 * row + 23};
    return {CentredRect(WorldToScreen(p.x, p.y), half, half), source, RadianToAngle(p.angle),
            WhiteWithAlpha(TruncateScreenValue(p.alpha * 255.0))};
}

}  // namespace

// Produces the same sprites that DrawParticles issues, without drawing them.
std::vector<ParticleSprite> ParticleSprites() {
    std::vector<ParticleSprite> sprites;
    sprites.reserve(static_cast<size_t>(particleList.Size()));
    for (int32_t i = 0; i < particleList.Size(); ++i) sprites.push_back(SpriteOf(particleList[i]));
    return sprites;
}

void DrawParticles() {
    // Nothing is drawn while the particle texture is not loaded.
    if (!battlePerticleTexture) return;
    std::vector<RotatedSprite> batch(static_cast<size_t>(particleList.Size()));
    for (int32_t i = 0; i < particleList.Size(); ++i) {
        const ParticleSprite s = SpriteOf(particleList[i]);
        batch[static_cast<size_t>(i)] = {ToDeviceRect(s.destination), ToDeviceRect(s.source), s.rotation, s.colour};
    }
    // One batched call draws every particle with additive alpha blending at depth 0.
    battlePerticleTexture->DrawRotatedBatch(batch, 0.0f, BLEND_ALPHA_ADD);
}

void ResetParticleState() { MakeFresh(particleGlobals); }
