/*
 * Maps a character id and a picture number to the pose or part that picture shows, and to how far
 * through its run the picture lies. Each character's pictures are described as runs of numbered
 * pictures: one table of body-pose runs and one of action-part runs, gathered in PICTURES in
 * roster order. Compile-time checks tie PICTURES to the roster: the same names in the same order,
 * and each table ending exactly at the roster's frame and action counts. FighterPose and
 * FighterPart take the first run that holds the number, and fall back to Idle or None at phase 0.
 */
#include "tools/datagen/fighter_poses.h"

#include <span>

#include "game/arena/roster.h"

namespace datagen {
namespace {

// A run of pictures first..last that one kind of pose or part steps through.
template <typename Kind>
struct Run {
    // Both ends are inclusive, so a run of one picture has first equal to last.
    int32_t first, last;
    Kind kind;
};

using P = PoseKind;

// The runs as the characters' drawing code steps through them. Where two
// states share pictures, the earlier run here wins; the shield shares its
// pictures with an attack in every character but kirune, and those show the
// guard.
constexpr Run<PoseKind> KIRUNE_POSES[] = {
    {0, 2, P::Idle},       {3, 5, P::MoveForward},  {6, 8, P::MoveBackward}, {9, 16, P::DashForward},
    {17, 19, P::DashBackward}, {20, 24, P::Shoot},  {25, 30, P::Slash},      {31, 36, P::Slash},
    {37, 42, P::Slash},    {43, 51, P::Cast},       {52, 56, P::Shield},     {57, 57, P::KnockedBack},
    {58, 58, P::KnockedOut},
};
// Picture 14 lies in no run here, so FighterPose gives it Idle at phase 0.
constexpr Run<PoseKind> BEMO_POSES[] = {
    {0, 7, P::Idle},      {8, 10, P::MoveBackward}, {11, 13, P::MoveForward}, {15, 17, P::DashForward},
    {18, 20, P::DashBackward}, {21, 24, P::Shoot},  {25, 30, P::Shield},      {31, 39, P::Slash},
    {40, 46, P::Cast},    {47, 51, P::Shoot},       {52, 56, P::Slash},       {57, 57, P::KnockedBack},
    {58, 58, P::KnockedOut},
};
constexpr Run<PoseKind> OZA_POSES[] = {
    {0, 2, P::Idle},      {3, 5, P::MoveForward}, {6, 8, P::MoveBackward}, {9, 11, P::DashForward},
    {12, 14, P::DashBackward}, {15, 20, P::Shield}, {21, 26, P::Shoot},    {27, 29, P::Cast},
    {30, 37, P::Shoot},   {38, 38, P::KnockedBack}, {39, 39, P::KnockedOut},
};
constexpr Run<PoseKind> PERILA_POSES[] = {
    {0, 2, P::Idle},      {3, 5, P::MoveForward}, {6, 8, P::MoveBackward}, {9, 16, P::DashForward},
    {17, 19, P::DashBackward}, {20, 30, P::Shield}, {31, 35, P::Cast},     {36, 44, P::Slash},
    {45, 50, P::Shoot},   {51, 51, P::KnockedBack}, {52, 52, P::KnockedOut},
};
constexpr Run<PoseKind> RUO_POSES[] = {
    {0, 7, P::Idle},      {8, 10, P::MoveForward}, {11, 13, P::MoveBackward}, {14, 16, P::DashForward},
    {17, 19, P::DashBackward}, {20, 23, P::Shoot}, {24, 28, P::Shoot},       {29, 32, P::Shield},
    {33, 35, P::Slash},   {36, 37, P::Cast},       {38, 41, P::Slash},       {42, 46, P::Slash},
    {47, 47, P::KnockedBack}, {48, 48, P::KnockedOut},
};
constexpr Run<PoseKind> TORVI_POSES[] = {
    {0, 2, P::Idle},      {3, 5, P::MoveForward}, {6, 8, P::MoveBackward}, {9, 11, P::DashForward},
    {12, 14, P::DashBackward}, {15, 18, P::Shield}, {19, 24, P::Cast},     {25, 36, P::Slash},
    {37, 42, P::Shoot},   {43, 43, P::KnockedBack}, {44, 44, P::KnockedOut},
};
constexpr Run<PoseKind> NEBU_POSES[] = {
    {0, 3, P::Idle},      {4, 7, P::MoveForward}, {8, 11, P::MoveBackward}, {12, 19, P::DashForward},
    {20, 23, P::DashBackward}, {24, 28, P::Shoot}, {29, 40, P::Cast},       {41, 46, P::Shield},
    {47, 58, P::Shoot},   {59, 65, P::Slash},     {66, 71, P::Slash},       {72, 72, P::KnockedBack},
    {73, 73, P::KnockedOut},
};
constexpr Run<PoseKind> WELO_POSES[] = {
    {0, 2, P::Idle},      {3, 5, P::MoveForward}, {6, 8, P::MoveBackward}, {9, 15, P::DashForward},
    {16, 19, P::DashBackward}, {20, 24, P::Shoot}, {25, 29, P::Slash},     {30, 34, P::Slash},
    {35, 39, P::Slash},   {40, 50, P::Shield},    {51, 51, P::Cast},        {52, 54, P::Slash},
    {55, 55, P::KnockedBack}, {56, 56, P::KnockedOut},
};

using A = PartKind;

constexpr Run<PartKind> KIRUNE_PARTS[] = {
    {0, 3, A::Blade},     {4, 7, A::Blade},        {8, 12, A::Blade},       {13, 13, A::GunDrawn},
    {14, 14, A::GunRaised}, {15, 15, A::GunFiring}, {16, 20, A::BigBlade},
};
// Bemo's action frames are the arm pulled back, the arm striking and two frames of glow.
constexpr Run<PartKind> BEMO_PARTS[] = {{0, 0, A::ArmBack}, {1, 1, A::ArmStrike}, {2, 3, A::StrikeGlow}};
// Parts 2 and 4 are drawn under the body, 3 and 5 over it.
constexpr Run<PartKind> OZA_PARTS[] = {
    {0, 0, A::GunRaised}, {1, 1, A::GunFiring}, {2, 2, A::PodLower},  {3, 3, A::PodUpper},
    {4, 4, A::PodLower},  {5, 5, A::PodUpper},  {6, 6, A::Cannon},    {7, 7, A::CannonFiring},
};
constexpr Run<PartKind> WELO_PARTS[] = {
    {0, 0, A::GunDrawn}, {1, 1, A::GunRaised}, {2, 2, A::GunFiring},        {3, 6, A::Blade},
    {7, 10, A::Blade},   {11, 14, A::BladeThrust}, {15, 19, A::BladeThrust},
};

// The pictures of each character, named as in the roster and in its order.
struct FighterPictures {
    // The name is checked against the roster by the static_assert below, which is what lets
    // PICTURES be indexed by characterId - 1.
    const char* name;
    std::span<const Run<PoseKind>> poses;
    // An empty parts span, as most characters have, makes FighterPart return None for every part
    // number.
    std::span<const Run<PartKind>> parts;
};

constexpr FighterPictures PICTURES[] = {
    {"kirune", KIRUNE_POSES, KIRUNE_PARTS}, {"bemo", BEMO_POSES, BEMO_PARTS}, {"oza", OZA_POSES, OZA_PARTS},
    {"perila", PERILA_POSES, {}},           {"ruo", RUO_POSES, {}},          {"torvi", TORVI_POSES, {}},
    {"nebu", NEBU_POSES, {}},               {"welo", WELO_POSES, WELO_PARTS},
};
static_assert(InRosterOrder(PICTURES, [](const FighterPictures& p) { return p.name; }),
              "PICTURES must hold one entry per character of the roster, in roster order (game/arena/roster.h)");

// The number of pictures that runs reach: one past the last run's end.
template <typename Kind>
constexpr int32_t PicturesReached(std::span<const Run<Kind>> runs) {
    // Takes the largest end rather than the last run's, so the runs need not be in order; an empty
    // span gives 0. For OZA_POSES the largest end is 39, which gives 40.
    int32_t reached = 0;
    for (const Run<Kind>& run : runs) reached = run.last + 1 > reached ? run.last + 1 : reached;
    return reached;
}

// The runs name the pictures that the roster counts for each character, no
// fewer and no more: the body poses "mdlNN" and the action frames.
constexpr bool RunsMatchRoster() {
    for (int32_t i = 0; i < CHARACTER_COUNT; ++i) {
        // A character without parts passes only when its roster action count is 0.
        if (PicturesReached(PICTURES[i].poses) != ROSTER[i].pictures.frames) return false;
        if (PicturesReached(PICTURES[i].parts) != ROSTER[i].pictures.actions) return false;
    }
    return true;
}
static_assert(RunsMatchRoster(), "each character's pose and part runs must end at the roster's frame and action "
                                 "counts (game/arena/roster.h)");

template <typename Kind>
bool Find(std::span<const Run<Kind>> runs, int32_t n, Kind* kind, float* phase) {
    for (const Run<Kind>& run : runs) {
        if (n < run.first || n > run.last) continue;
        *kind = run.kind;
        *phase = run.last > run.first ? static_cast<float>(n - run.first) / static_cast<float>(run.last - run.first) : 0.0f;
        return true;
    }
    return false;
}

}  // namespace

PoseStep FighterPose(int32_t characterId, int32_t pose) {
    PoseStep step{PoseKind::Idle, 0.0f};
    // FindRosterEntry guards the index. An id outside the roster skips the lookup, and so does a
    // number that no run holds; both return Idle at phase 0.
    if (FindRosterEntry(characterId)) Find(PICTURES[characterId - 1].poses, pose, &step.kind, &step.phase);
    return step;
}

PartStep FighterPart(int32_t characterId, int32_t part) {
    PartStep step{PartKind::None, 0.0f};
    // Works like FighterPose, but the fallback is None at phase 0.
    if (FindRosterEntry(characterId)) Find(PICTURES[characterId - 1].parts, part, &step.kind, &step.phase);
    return step;
}

}  // namespace datagen
