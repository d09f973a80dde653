/*
 * Keeps the cameras and the one current camera. A Camera holds its own frame (forward, up, right,
 * position) and a projection set by SetPerspective or SetOrthographic. Rotations, Translate,
 * LookAt, LookFromLight and CopyFromModel change only the frame, so UpdateView must run before
 * Apply to turn the frame into the view and view x projection. Apply sends view and projection to
 * the device, copies them into cameraGlobals.current and rebuilds the culling frustum there.
 * IsVisible, the GetCurrent functions and ReapplyCameraTransforms read that copy.
 */
#include "engine/graphics/camera.h"

#include <cmath>
#include <new>

#include "engine/graphics/device.h"
#include "engine/graphics/light.h"
#include "engine/graphics/visibility.h"

namespace {

Matrix Identity() {
    Matrix m;
    m.SetIdentity();
    return m;
}

// The frustum of a view-projection: the clip-space box (-1, -1, 0)..(1, 1, 1)
// taken back into the world by its inverse.
void RebuildFrustum(CameraGlobals::Current& camera, const Matrix& inverseViewProjection) {
    TransformBoxCorners(Vector3{-1.0f, -1.0f, 0.0f}, Vector3{1.0f, 1.0f, 1.0f}, camera.frustumCorners,
                        camera.frustumPlanes, inverseViewProjection);
}

// Copies the matrix's 16 floats in order; with no device nothing is sent.
void SendTransform(gpu::D3DTRANSFORMSTATETYPE type, const Matrix& m) {
    gpu::D3DMATRIX d3d;
    for (int i = 0; i < 16; ++i) d3d.m[i] = m.GetPointer()[i];
    if (gpu::Device* device = GetDevice()) device->SetTransform(type, &d3d);
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    Vector3 r;
    r.Cross(a, b);
    return r;
}

// Exact comparison, so only a unit vector lying exactly on the y axis matches.
bool StraightUpOrDown(const Vector3& f) { return f.x == 0.0f && f.z == 0.0f && (f.y == 1.0f || f.y == -1.0f); }

}  // namespace

// The inverse here is identity, so until a camera is applied the frustum is the clip box itself,
// (-1, -1, 0)..(1, 1, 1) in world units.
CameraGlobals::Current CameraGlobals::IdentityCamera() {
    Current camera;
    camera.view = camera.projection = camera.viewProjection = Identity();
    RebuildFrustum(camera, Identity());
    return camera;
}

CameraGlobals cameraGlobals;

namespace {

// These bind to the fields of cameraGlobals; the engine's reset makes a fresh object in the same
// place, so they stay bound to the live fields.
auto& currentView = cameraGlobals.current.view;
auto& currentProjection = cameraGlobals.current.projection;
auto& currentViewProjection = cameraGlobals.current.viewProjection;
auto& currentCameraPosition = cameraGlobals.current.position;
auto& frustumCorners = cameraGlobals.current.frustumCorners;
auto& frustumPlanes = cameraGlobals.current.frustumPlanes;

}  // namespace

Camera::Camera() {
    projection.SetIdentity();
    view.SetIdentity();
    viewProjection.SetIdentity();
    ResetAxes();
}

void Camera::SetPerspective(float fovDegrees, float nearPlane, float farPlane, float aspectRatio) {
    // For example, a 640 x 480 viewport gives an aspect of 1.333.
    if (aspectRatio == 0.0f) {
        gpu::RECT r;
        GetViewportRect(&r);
        aspectRatio = static_cast<float>(r.right - r.left) / static_cast<float>(r.bottom - r.top);
    }
    // Degrees to radians: 90 becomes about 1.5708.
    fov = fovDegrees * 6.2831855f * 0.0027777778f;
    nearZ = nearPlane;
    farZ = farPlane;
    aspect = aspectRatio;
    // h is the cotangent of half the field of view (1 at 90 degrees). With near 1 and far 100, q
    // is about 1.0101 and the z offset is about -1.0101, so depth runs from 0 at near to 1 at far.
    const float h = std::cos(fov / 2.0f) / std::sin(fov / 2.0f);
    const float q = farPlane / (farPlane - nearPlane);
    const float e[16] = {h / aspectRatio, 0, 0, 0, 0, h, 0, 0, 0, 0, q, 1, 0, 0, -q * nearPlane, 0};
    projection.SetElements(e);
}

void Camera::SetOrthographic(float width, float height, float nearPlane, float farPlane) {
    // Maps near..far to depth 0..1. nearZ and farZ keep their old values, and fov is set to 1.
    const float e[16] = {2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, 1.0f / (farPlane - nearPlane), 0,
                         0, 0, nearPlane / (nearPlane - farPlane), 1};
    projection.SetElements(e);
    aspect = width / height;
    fov = 1.0f;
}

int Camera::ResetAxes() {
    forward.Set(0, 0, 1);
    up.Set(0, 1, 0);
    right.Set(1, 0, 0);
    position.Set(0, 0, 0);
    return 0;
}

void Camera::UpdateView() {
    right.Normalize();
    up.Normalize();
    forward.Normalize();
    // The axes are the columns, and the last row moves the position to the origin. With position
    // (0, 0, -10) and forward (0, 0, 1), the world origin lands at view z = 10.
    const float e[16] = {right.x, up.x, forward.x, 0,
                         right.y, up.y, forward.y, 0,
                         right.z, up.z, forward.z, 0,
                         static_cast<float>(-position.Dot(right)), static_cast<float>(-position.Dot(up)),
                         static_cast<float>(-position.Dot(forward)), 1};
    view.SetElements(e);
    // Row vectors, so a point goes through the view first, then the projection.
    viewProjection.SetProduct(view, projection);
}

// The frame F (rows right, up, forward) becomes rotation x F.
void Camera::RotateFrame(const Matrix& rotation) {
    Matrix frame;
    const float e[16] = {right.x, right.y, right.z, 0, up.x, up.y, up.z, 0,
                         forward.x, forward.y, forward.z, 0, 0, 0, 0, 1};
    frame.SetElements(e);
    frame.SetProduct(rotation, frame);
    // Get counts rows and columns from 1: rows 1 to 3 of the product are the new right, up and
    // forward.
    right.Set(frame.Get(1, 1), frame.Get(1, 2), frame.Get(1, 3));
    up.Set(frame.Get(2, 1), frame.Get(2, 2), frame.Get(2, 3));
    forward.Set(frame.Get(3, 1), frame.Get(3, 2), frame.Get(3, 3));
}

void Camera::RotateX(Angle16 a) {
    Matrix r;
    r.SetRotationX(a);
    RotateFrame(r);
}

void Camera::RotateY(Angle16 a) {
    Matrix r;
    r.SetRotationY(a);
    RotateFrame(r);
}

void Camera::RotateZ(Angle16 a) {
    Matrix r;
    r.SetRotationZ(a);
    RotateFrame(r);
}

void Camera::Translate(float dx, float dy, float dz) {
    position.x += dx;
    position.y += dy;
    position.z += dz;
}

void Camera::LookAt(const Vector3* eye, const Vector3* target, const Vector3* upVector) {
    Vector3 u = upVector ? *upVector : Vector3{0.0f, 1.0f, 0.0f};
    Vector3 f = target->Subtract(*eye);
    f.Normalize();
    // An up parallel to f would make the cross product zero. For f = (0, 1, 0) the up becomes (0,
    // 0, -1).
    if (StraightUpOrDown(f)) u.Set(0.0f, 0.0f, -f.y);
    Vector3 r = Cross(f, u);
    // Negated so that right is up x forward, which gives a left-handed frame.
    r.Set(-r.x, -r.y, -r.z);
    r.Normalize();
    u = Cross(f, r);
    u.Normalize();
    forward = f;
    up = u;
    right = r;
    position = *eye;
}

// Takes the light's position and direction. Unlike LookAt, right is not negated and f is
// normalized only after the cross products.
void Camera::LookFromLight(int light) {
    GetLightPosition(light, &position);
    Vector3 f{0.0f, 0.0f, 1.0f};
    GetLightDirection(light, &f);
    Vector3 u{0.0f, 1.0f, 0.0f};
    if (StraightUpOrDown(f)) u.Set(0.0f, 0.0f, -f.y);
    Vector3 r = Cross(f, u);
    r.Normalize();
    u = Cross(f, r);
    u.Normalize();
    f.Normalize();
    forward = f;
    up = u;
    right = r;
}

void Camera::SetView(const Matrix& m) {
    view = m;
    viewProjection.SetProduct(view, projection);
}

void Camera::Apply() {
    SendTransform(gpu::D3DTS_VIEW, view);
    SendTransform(gpu::D3DTS_PROJECTION, projection);
    currentView = view;
    currentProjection = projection;
    currentViewProjection = viewProjection;
    currentCameraPosition = position;
    Matrix inverse = Identity();
    // Inverting view x projection takes clip space back into the world for the frustum.
    inverse.SetInverse(currentViewProjection);
    RebuildFrustum(cameraGlobals.current, inverse);
}

Camera* CreateCamera() {
    // On failed allocation this returns null and adds nothing to cameraList, which
    // DestroyCameraList empties.
    Camera* camera = new (std::nothrow) Camera;
    if (camera) cameraList.PushBack(camera);
    return camera;
}

int InitCameraList() {
    cameraList.Reset();
    return 1;
}

void DestroyCameraList() { cameraList.ReleaseAll(); }

void GetCurrentViewProjection(Matrix* out) { *out = currentViewProjection; }
void GetCurrentView(Matrix* out) { *out = currentView; }
void GetCurrentCameraPosition(Vector3* out) { *out = currentCameraPosition; }

bool IsVisible(const Vector3 corners[8], const Plane planes[6]) {
    // Only fully inside or crossing counts as visible; every other result is culled.
    const int result = ClassifyPointsAgainstFrustum(corners, planes, frustumCorners, frustumPlanes);
    return result == FRUSTUM_CORNER_INSIDE || result == FRUSTUM_CROSSING;
}

void ReapplyCameraTransforms() {
    SendTransform(gpu::D3DTS_VIEW, currentView);
    SendTransform(gpu::D3DTS_PROJECTION, currentProjection);
}
