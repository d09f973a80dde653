// Camera matrices against hand-computed Direct3D-convention values, the
// frustum test, and the engine's light slots.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/light.h"
#include "engine/graphics/visibility.h"
#include "tests/support/recording_graphics.h"

namespace {

using namespace gpu;

// Compares all 16 elements in memory order and reports a mismatch by 1-based row and column,
// reading the pointer as four rows of four.
void ExpectMatrix(const Matrix& m, const float expected[16], float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.GetPointer()[i], expected[i], tolerance) << "element " << i / 4 + 1 << "," << i % 4 + 1;
    }
}

Vector3 Transform(const Vector3& v, const Matrix& m) {
    Vector3 out;
    out.TransformCoord(v, m);
    return out;
}

class CameraTest : public ::testing::Test {
protected:
    // The math tables and the graphics device come up before the camera list, and the camera is
    // created last, so each test starts with one camera in the list.
    void SetUp() override {
        InitializeMathTables();
        ASSERT_EQ(InitializeDirectXGraphics(), 1);
        InitCameraList();
        camera = CreateCamera();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { DestroyCameraList(); }
    // Records the calls made on the device, so the SetTransform calls from Apply can be counted
    // and inspected.
    test::RecordingGraphics graphics;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, StartsWithIdentityMatricesAndTheStandardFrame) {
    Matrix identity;
    identity.SetIdentity();
    const float* id = identity.GetPointer();
    ExpectMatrix(camera->projection, id);
    ExpectMatrix(camera->view, id);
    ExpectMatrix(camera->viewProjection, id);
    EXPECT_EQ(camera->forward.z, 1.0f);
    EXPECT_EQ(camera->up.y, 1.0f);
    EXPECT_EQ(camera->right.x, 1.0f);
    EXPECT_EQ(cameraList.GetCount(), 1);
}

TEST_F(CameraTest, PerspectiveTakesTheViewportAspectAndIsLeftHanded) {
    const Matrix before = camera->viewProjection;
    // With 0 as the last argument the aspect is taken from the viewport, 4:3 here.
    camera->SetPerspective(60.0f, 1.0f, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera->aspect, 4.0f / 3.0f);
    // h is the cotangent of half the 60° field, √3; q is far/(far − near) = 100/99, and the x
    // scale is h divided by the 4:3 aspect, that is h × 0.75.
    const float h = 1.7320508f, q = 100.0f / 99.0f;
    const float expected[16] = {h * 0.75f, 0, 0, 0, 0, h, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    ExpectMatrix(camera->projection, expected, 2e-6f);
    ExpectMatrix(camera->viewProjection, before.GetPointer());  // untouched until UpdateView
    // A point on the near plane maps to depth 0, one on the far plane to 1.
    Matrix p = camera->projection;
    auto depth = [&](float z) {
        const float* m = p.GetPointer();
        // Depth after the divide by w, with z scaled by m[10] and m[14] and w given by m[11] and
        // m[15]. At z = 1 this is (q − q)/1 = 0, and at z = 100 it is (100q − q)/100 = 1.
        return (z * m[10] + m[14]) / (z * m[11] + m[15]);
    };
    EXPECT_NEAR(depth(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth(100.0f), 1.0f, 1e-6f);
}

TEST_F(CameraTest, OrthographicMatchesTheUtilityLibrary) {
    camera->SetOrthographic(640.0f, 480.0f, 1.0f, 11.0f);
    // 2/width and 2/height for x and y, a z scale of 1/(far − near) = 0.1, and a z offset of
    // −near/(far − near) = −0.1.
    const float expected[16] = {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1};
    ExpectMatrix(camera->projection, expected);
    EXPECT_FLOAT_EQ(camera->aspect, 4.0f / 3.0f);
    EXPECT_EQ(camera->fov, 1.0f);
}

TEST_F(CameraTest, LookAtBuildsALeftHandedView) {
    // From +x looking at the origin: forward -x, up +y, so right is +z.
    const Vector3 eye{10, 0, 0}, target{0, 0, 0};
    camera->LookAt(&eye, &target, nullptr);
    camera->UpdateView();
    // Read by columns, the view holds right (0,0,1), up (0,1,0) and forward (−1,0,0). Its bottom
    // row puts the origin, 10 units ahead, at view z = 10.
    const float expected[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1};
    ExpectMatrix(camera->view, expected);
    const Vector3 ahead = Transform(Vector3{0, 0, 0}, camera->view);
    EXPECT_FLOAT_EQ(ahead.z, 10.0f);
    const Vector3 toTheRight = Transform(Vector3{0, 0, 1}, camera->view);
    EXPECT_FLOAT_EQ(toTheRight.x, 1.0f);
}

TEST_F(CameraTest, LookingStraightDownUsesZAsUp) {
    const Vector3 eye{0, 5, 0}, target{0, 0, 0};
    // Looking straight down makes forward parallel to the default up, so +z is taken as up and
    // right stays +x.
    camera->LookAt(&eye, &target, nullptr);
    EXPECT_EQ(camera->up.x, 0.0f);
    EXPECT_EQ(camera->up.y, 0.0f);
    EXPECT_EQ(camera->up.z, 1.0f);
    EXPECT_EQ(camera->right.x, 1.0f);
    EXPECT_EQ(camera->right.y, 0.0f);
    EXPECT_EQ(camera->right.z, 0.0f);
}

TEST_F(CameraTest, PitchAQuarterTurnsForwardIntoMinusUp) {
    // 16384 units is the quarter turn named by the test: forward (0,0,1) becomes (0,−1,0), up
    // becomes +z, and right is unchanged.
    camera->Pitch(16384);
    EXPECT_NEAR(camera->forward.y, -1.0f, 1e-6f);
    EXPECT_NEAR(camera->forward.z, 0.0f, 1e-6f);
    EXPECT_NEAR(camera->up.z, 1.0f, 1e-6f);
    EXPECT_NEAR(camera->up.y, 0.0f, 1e-6f);
    EXPECT_EQ(camera->right.x, 1.0f);
    camera->Yaw(16384);  // about the camera's own up axis (now world +z)
    EXPECT_NEAR(camera->right.y, 1.0f, 1e-6f);
}

TEST_F(CameraTest, UpdateViewMultipliesViewByProjection) {
    // With width 2, height 2, near 0 and far 1 the projection is the identity, so viewProjection
    // shows only the view.
    camera->SetOrthographic(2.0f, 2.0f, 0.0f, 1.0f);
    camera->Translate(1.0f, 0.0f, 0.0f);
    camera->UpdateView();
    // The camera stands at x = 1: the world origin lands at clip x = -1.
    const Vector3 clip = Transform(Vector3{0, 0, 0.5f}, camera->viewProjection);
    EXPECT_FLOAT_EQ(clip.x, -1.0f);
    EXPECT_FLOAT_EQ(clip.z, 0.5f);
}

TEST_F(CameraTest, ApplySendsTheMatricesAndRebuildsTheFrustum) {
    camera->SetOrthographic(2.0f, 2.0f, 0.0f, 1.0f);
    camera->UpdateView();
    graphics.device()->ClearCalls();
    camera->Apply();
    const auto transforms = graphics.device()->CallsNamed("SetTransform");
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0].args[0], static_cast<uint32_t>(D3DTS_VIEW));
    EXPECT_EQ(transforms[1].args[0], static_cast<uint32_t>(D3DTS_PROJECTION));
    // The projection's first element is 2/2 = 1.
    EXPECT_EQ(transforms[1].matrix[0], 1.0f);

    auto box = [](Vector3 min, Vector3 max) {
        struct Box { Vector3 corners[8]; Plane planes[6]; } b;
        Matrix identity;
        identity.SetIdentity();
        TransformBoxCorners(min, max, b.corners, b.planes, identity);
        return b;
    };
    // The frustum is the box with x and y in [−1, 1] and z in [0, 1]. The first box lies inside it
    // and the second lies wholly beyond x = 1. The third encloses the frustum and is visible even
    // though every corner is outside.
    const auto inside = box({-0.1f, -0.1f, 0.4f}, {0.1f, 0.1f, 0.6f});
    const auto beside = box({2.0f, -0.1f, 0.4f}, {3.0f, 0.1f, 0.6f});
    const auto enclosing = box({-5, -5, -5}, {5, 5, 5});
    EXPECT_TRUE(IsVisible(inside.corners, inside.planes));
    EXPECT_FALSE(IsVisible(beside.corners, beside.planes));
    EXPECT_TRUE(IsVisible(enclosing.corners, enclosing.planes));

    Matrix current;
    GetCurrentViewProjection(&current);
    ExpectMatrix(current, camera->viewProjection.GetPointer());
    graphics.device()->ClearCalls();
    // Reapplying sends both matrices again.
    ReapplyCameraTransforms();
    EXPECT_EQ(graphics.device()->CallsNamed("SetTransform").size(), 2u);
}

TEST_F(CameraTest, LookFromLightIsLookAtTurnedHalfAround) {
    Vector3 direction{0, 0, 2};
    // The light's direction is normalised to (0,0,1) and becomes the camera's forward.
    SetLightDirection(0, &direction);
    camera->LookFromLight(0);
    EXPECT_EQ(camera->forward.z, 1.0f);
    EXPECT_EQ(camera->up.y, -1.0f);
    EXPECT_EQ(camera->right.x, -1.0f);
}

TEST(LightTest, DirectionIsNormalisedInTheCallersVector) {
    Vector3 direction{3, 0, 4};
    SetLightDirection(1, &direction);
    // (3,0,4) has length 5, so it is normalised in place to (0.6,0,0.8), and that value is stored.
    EXPECT_FLOAT_EQ(direction.x, 0.6f);
    EXPECT_FLOAT_EQ(direction.z, 0.8f);
    Vector3 stored{};
    GetLightDirection(1, &stored);
    EXPECT_FLOAT_EQ(stored.z, 0.8f);
    Vector3 zero{0, 0, 0};
    SetLightDirection(1, &zero);
    GetLightDirection(1, &stored);
    EXPECT_EQ(stored.x, 0.0f);
    EXPECT_EQ(stored.z, 0.0f) << "a zero direction stays zero, not NaN";
}

TEST(LightTest, LightNumbersOutsideTheSlotsAreIgnored) {
    SetLightColor(2, 0.5f, 0.25f, 1.0f);
    // Light numbers -1, 4 and 100 fall outside the slots, which run up to 3. The setters ignore
    // them and the getter leaves its arguments untouched.
    for (int light : {-1, 4, 100}) {
        SetLightColor(light, 9, 9, 9);
        Vector3 v{1, 1, 1};
        SetLightDirection(light, &v);
        EXPECT_EQ(v.x, 1.0f) << "not normalised for light " << light;
        float r = -1, g = -1, b = -1;
        GetLightColor(light, &r, &g, &b);
        EXPECT_EQ(r, -1.0f);
    }
    float r = 0, g = 0, b = 0;
    GetLightColor(2, &r, &g, &b);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 1.0f);
    // Setting the colour also sets the diffuse alpha to 1.
    EXPECT_EQ(lights[2].Diffuse.a, 1.0f);
    // Makes slot 3 a directional light and enables it.
    SetDirectionalLight(3, 1);
    EXPECT_EQ(lights[3].Type, static_cast<uint32_t>(D3DLIGHT_DIRECTIONAL));
    EXPECT_EQ(lightEnabled[3], 1);
}

}  // namespace
