/*
 * Tests how a frame's animated matrix is built from its animation track's keys or, with no track,
 * from its local matrix, and how AnimateFrames fills each listed frame's animated and combined
 * matrices. The combined matrix chains a frame's animated matrix through its parent pointers up to
 * a root, whatever the order of the list. Frames and tracks are made by the fixture and kept in
 * lists, and frames are linked by setting parent directly. Name handling is tested on its own:
 * SetName cuts long names and HasName compares bytes exactly.
 */
#include "engine/models/frame.h"

#include "engine/models/animation_track.h"
#include "tests/support/owned_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using Vec3 = std::array<float, 3>;

// Transforms the point as a coordinate through the matrix, so translation applies, and returns it
// as a plain array for ExpectNear's 1e-5 checks.
Vec3 Apply(const Matrix& m, Vec3 p) {
    Vector3 v{p[0], p[1], p[2]};
    v.TransformCoordInPlace(m);
    return {v.x, v.y, v.z};
}

void ExpectNear(Vec3 got, Vec3 expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << what << " [" << i << "]";
}

const float kS45 = std::sqrt(0.5f);
// A key whose matrix turns x into y (a quarter turn about z).
const RotationKey kTurnXToY = {0, 0, 0, -kS45, kS45};

class FrameTest : public testing::Test {
protected:
    // The parent is assigned directly, so a frame can be added before its parent, as the chain
    // test does.
    Frame* AddFrame(const char* name, Frame* parent) {
        auto* frame = new Frame;
        frame->SetName(name);
        frame->parent = parent;
        frames.PushBack(frame);
        return frame;
    }
    AnimationTrack* AddTrack() {
        auto* track = new AnimationTrack;
        tracks.PushBack(track);
        return track;
    }

    test::OwnedList frames;
    test::OwnedList tracks;
};

TEST_F(FrameTest, FrameWithoutTrackAnimatesToItsLocalMatrix) {
    Frame* frame = AddFrame("a", nullptr);
    frame->local.SetTranslation(1, 2, 3);
    AnimateFrames(frames, 12.0f);
    // With no track the time is not used: animated equals local, and a frame with no parent has a
    // combined matrix equal to its animated one.
    ExpectNear(Apply(frame->animated, {0, 0, 0}), {1, 2, 3}, "animated");
    ExpectNear(Apply(*frame->GetCombinedMatrix(), {0, 0, 0}), {1, 2, 3}, "combined");
}

TEST_F(FrameTest, ScaleRotationAndPositionKeysApplyInThatOrder) {
    Frame* frame = AddFrame("a", nullptr);
    frame->local.SetTranslation(100, 100, 100);  // replaced by the position keys
    AnimationTrack* track = AddTrack();
    track->SetScaleKeys({{0, 2, 2, 2}});
    track->SetRotationKeys({kTurnXToY});
    track->SetPositionKeys({{0, 5, 0, 0}});
    frame->SetAnimationTrack(track);
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (5, 2, 0).
    ExpectNear(Apply(ComputeAnimatedMatrix(*frame, 0), {1, 0, 0}), {5, 2, 0}, "S x R x T");
}

TEST_F(FrameTest, WithoutPositionKeysTheLocalTranslationStays) {
    Frame* frame = AddFrame("a", nullptr);
    const float turnYToZ[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 7, 8, 9, 1};
    frame->local.SetElements(turnYToZ);  // its rotation is replaced by the keys
    AnimationTrack* track = AddTrack();
    track->SetRotationKeys({kTurnXToY});
    frame->SetAnimationTrack(track);
    const Matrix animated = ComputeAnimatedMatrix(*frame, 0);
    // The keys turn (1, 0, 0) to (0, 1, 0), and the local translation (7, 8, 9) is added to give
    // (7, 9, 9); the bottom-right element stays 1.
    ExpectNear(Apply(animated, {1, 0, 0}), {7, 9, 9}, "turned then moved by the local translation");
    EXPECT_EQ(animated.Get(4, 4), 1.0f);
}

TEST_F(FrameTest, MatrixKeysWinOverTheOtherKeys) {
    Frame* frame = AddFrame("a", nullptr);
    AnimationTrack* track = AddTrack();
    Matrix keyMatrix;
    keyMatrix.SetTranslation(0, 0, 4);
    track->SetMatrixKeys({{0, keyMatrix}});
    track->SetScaleKeys({{0, 3, 3, 3}});
    track->SetPositionKeys({{0, 9, 9, 9}});
    frame->SetAnimationTrack(track);
    // The matrix key's translation moves (1, 1, 1) to (1, 1, 5); the scale 3 or position (9, 9, 9)
    // keys would have given other values.
    ExpectNear(Apply(ComputeAnimatedMatrix(*frame, 0), {1, 1, 1}), {1, 1, 5}, "matrix key only");
}

// The combined matrix runs from the frame up to the root, whatever the order
// of the frames in the list: here the child comes first.
TEST_F(FrameTest, CombinedMatrixChainsAnimatedMatricesUpToTheRoot) {
    Frame* grandchild = AddFrame("hand", nullptr);
    Frame* root = AddFrame("MASTER_FRAME", nullptr);
    Frame* child = AddFrame("arm", root);
    grandchild->parent = child;
    root->local.SetTranslation(0, 10, 0);
    const float turnXToY[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    child->local.SetElements(turnXToY);
    AnimationTrack* track = AddTrack();
    track->SetPositionKeys({{0, 0, 0, 0}, {10, 2, 0, 0}});
    grandchild->SetAnimationTrack(track);

    AnimateFrames(frames, 5.0f);  // the hand sits at (1, 0, 0) of the arm, turned to (0, 1, 0)
    ExpectNear(Apply(grandchild->combined, {0, 0, 0}), {0, 11, 0}, "hand");
    ExpectNear(Apply(child->combined, {1, 0, 0}), {0, 11, 0}, "arm");

    // At time 10 the hand sits at (2, 0, 0) of the arm; turned, that is (0, 2, 0), and with the
    // root's 10 it is (0, 12, 0).
    AnimateFrames(frames, 10.0f);
    ExpectNear(Apply(grandchild->combined, {0, 0, 0}), {0, 12, 0}, "hand later");
}

TEST(FrameNameTest, SetNameCutsAndHasNameComparesBytes) {
    Frame frame;
    // A frame with no name set matches the empty string.
    EXPECT_EQ(frame.HasName(""), 1);
    frame.SetName(std::string(300, 'x').c_str());
    // 300 bytes are given and the first 255 are kept.
    EXPECT_EQ(std::string(frame.GetName()), std::string(255, 'x'));
    frame.SetName("\x83\x7B\x81\x5C");  // CP932 bytes, one a backslash-valued trail byte
    EXPECT_EQ(frame.HasName("\x83\x7B\x81\x5C"), 1);
    // A prefix of the stored name does not match, and a null name returns 0.
    EXPECT_EQ(frame.HasName("\x83\x7B"), 0);
    EXPECT_EQ(frame.HasName(nullptr), 0);
}

}  // namespace
