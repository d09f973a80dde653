/*
 * Implements Model: the module's shared state, the model list's setup and teardown, placement by
 * right, up and front axes with position and scale, the per-frame update, drawing, the per-mesh
 * setters and the height-field queries. Update builds the world matrix from scale times the axis
 * rows. UpdateMeshes then animates the frames (and those of an attached model, under this model's
 * world), combines each mesh's matrix and refreshes the world boxes that drawing tests for
 * visibility. InitializeModels resets the shared state and hands the two device-object walks,
 * which release and recreate every mesh's buffers, to SetDeviceObjectWalks. Per-mesh setters go
 * through ForEachMesh, which picks one mesh for an in-range index and every mesh otherwise.
 */
#include "engine/models/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/graphics_log.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/visibility.h"
#include "engine/models/animation_track.h"
#include "engine/models/frame.h"
#include "engine/models/height_field_node.h"
#include "engine/models/material.h"
#include "engine/models/mesh.h"
#include "engine/models/primitives.h"
#include "engine/models/vertex_shader.h"
#include "platform/cp932.h"

// The definitions that the header's inline references (modelList, modelDrawMode and the rest) are
// bound to.
ModelGlobals modelGlobals;
ModelDrawGlobals modelDrawGlobals;

namespace {

// Keeps the pointer's low 32 bits to match the eight-digit hex ID in the log lines.
uint32_t LowBits(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

Vector3 Normalized(Vector3 v) {
    v.Normalize();
    return v;
}

Vector3 CrossOf(const Vector3& a, const Vector3& b) {
    Vector3 out;
    out.Cross(a, b);
    return out;
}

// Matrices here are 1-based with rows 1 to 3 holding right, up and front and row 4 the position;
// the fourth column is dropped.
Vector3 Row(const Matrix& m, int row) { return {m.Get(row, 1), m.Get(row, 2), m.Get(row, 3)}; }

// w is 0 for an axis row and 1 for the position row, so that only the position row translates a
// point.
void SetRow(Matrix* m, int row, const Vector3& v, float w) {
    m->Set(row, 1, v.x);
    m->Set(row, 2, v.y);
    m->Set(row, 3, v.z);
    m->Set(row, 4, w);
}

// Keeps asin in its domain when rounding leaves a component just past ±1, which would otherwise
// give NaN.
float ClampUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

// The texts SetMeshMorphTarget returns, in CP932 like every text the engine keeps.
const char* NoSuchMeshText() {
    // Converted once, on the first call; the static string keeps the returned pointer valid for
    // the rest of the program.
    static const std::string text = platform::Utf8ToCp932("存在しないメッシュIDを指定しています");
    return text.c_str();
}

const char* NoSuchTargetMeshText() {
    static const std::string text = platform::Utf8ToCp932("ターゲットに存在しないメッシュIDを指定しています");
    return text.c_str();
}

}  // namespace

// The unsigned compare sends -1 (kAll) and any negative index to the all-meshes branch. With 3
// meshes, index 1 touches mesh 1 only, while 0xFFFFFFFF touches all three in list order.
template <typename F>
void Model::ForEachMesh(uint32_t meshIndex, F f) const {
    const int32_t count = meshes.GetCount();
    if (meshIndex < static_cast<uint32_t>(count)) {
        f(GetMesh(static_cast<int32_t>(meshIndex)));
        return;
    }
    for (ResourceObject* node = meshes.head; node; node = node->next) f(static_cast<Mesh*>(node));
}

// ---------------------------------------------------------------------------
// Life

Model::Model() { world.SetIdentity(); }

// The height-field nodes, built holding mesh pointers, are released before the meshes. The
// attached model gives back the reference AttachModel took.
Model::~Model() {
    heightFieldNodes.ReleaseAll();
    meshes.ReleaseAll();
    animationTracks.ReleaseAll();
    frames.ReleaseAll();
    if (attachedModel) attachedModel->Release();
    LogGraphics("● ReleaseModel / ID [0x%08X]\n", LowBits(this));
}

Model* NewModel() {
    auto* model = new Model;
    modelList.PushBack(model);
    // The log line ends without a newline, so the next log output continues it.
    LogGraphics("○ CreateModel   / ID [0x%08X] / ", LowBits(model));
    return model;
}

void ReleaseModelDeviceObjects() {
    for (ResourceObject* m = modelList.head; m; m = m->next) {
        for (ResourceObject* mesh = static_cast<Model*>(m)->meshes.head; mesh; mesh = mesh->next) {
            static_cast<Mesh*>(mesh)->ReleaseDeviceObjects();
        }
    }
}

void RestoreModelDeviceObjects() {
    for (ResourceObject* m = modelList.head; m; m = m->next) {
        for (ResourceObject* mesh = static_cast<Model*>(m)->meshes.head; mesh; mesh = mesh->next) {
            // Buffers are rebuilt from the work vertices kept in system memory, without a progress
            // callback.
            static_cast<Mesh*>(mesh)->RestoreDeviceObjects();
        }
    }
}

// Resets the list rather than releasing it; DestroyModels is the one that releases the models. The
// draw mode goes to 0, the draw matrix to identity and the archive path is emptied. The function
// always returns 1.
int InitializeModels() {
    modelList.Reset();
    ResetPrimitiveNameCounters();
    modelProjectionCamera = nullptr;
    modelDrawMode = 0;
    std::memset(modelTextureArchive, 0, sizeof modelTextureArchive);
    modelDrawMatrix.SetIdentity();
    SetDeviceObjectWalks(DEVICE_OBJECTS_MODELS, ReleaseModelDeviceObjects, RestoreModelDeviceObjects);
    return 1;
}

void DestroyModels() {
    LogGraphics("\n============================================== Destroy Model\n");
    modelList.ReleaseAll();
    // The projection camera is released here, and only here.
    if (modelProjectionCamera) modelProjectionCamera->Release();
    modelProjectionCamera = nullptr;
    modelDrawMatrix.SetIdentity();
}

void SetModelTextureArchive(const char* path) {
    // Zeroing first and copying at most size - 1 bytes keeps a terminator that strncpy alone may
    // not write; a null path leaves the path empty.
    std::memset(modelTextureArchive, 0, sizeof modelTextureArchive);
    if (path) std::strncpy(modelTextureArchive, path, sizeof modelTextureArchive - 1);
}

Mesh* Model::GetMesh(int32_t index) const { return static_cast<Mesh*>(meshes.GetAt(index)); }

// ---------------------------------------------------------------------------
// Placement

Vector3* Model::GetViewPosition(Vector3* out) const {
    Matrix view;
    GetCurrentView(&view);
    out->TransformCoord(position, view);
    return out;
}

int32_t Model::GetScreenPosition(float out[3], float* w) const {
    Matrix viewProjection;
    GetCurrentViewProjection(&viewProjection);
    const float p[4] = {position.x, position.y, position.z, 1.0f};
    float clip[4];
    // The row vector (x, y, z, 1) times the matrix: column c + 1 gives clip component c.
    for (int c = 0; c < 4; ++c) {
        clip[c] = p[0] * viewProjection.Get(1, c + 1) + p[1] * viewProjection.Get(2, c + 1) +
                  p[2] * viewProjection.Get(3, c + 1) + p[3] * viewProjection.Get(4, c + 1);
    }
    // A w of 0 returns before any division by it.
    if (clip[3] == 0.0f) return 0;
    const float depth = clip[2] / clip[3];
    if (depth < 0.0f || depth >= clip[3]) return 0;
    gpu::RECT viewport{};
    GetViewportRect(&viewport);
    const float width = static_cast<float>(viewport.right - viewport.left);
    const float height = static_cast<float>(viewport.bottom - viewport.top);
    // NDC -1..1 maps onto the viewport, with y flipped. In a 640 x 480 viewport at (0, 0), NDC (0,
    // 0.5) lands at pixel (320, 120).
    out[0] = (clip[0] / clip[3] + 1.0f) * width * 0.5f + viewport.left;
    out[1] = (1.0f - clip[1] / clip[3]) * height * 0.5f + viewport.top;
    out[2] = depth;
    if (w) *w = clip[3];
    return 1;
}

// The world matrix keeps its old value until the next Update. The function always returns 0.
int32_t Model::ResetTransform() {
    front = {0, 0, 1};
    up = {0, 1, 0};
    right = {1, 0, 0};
    position = {0, 0, 0};
    scale = {1, 1, 1};
    return 0;
}

void Model::RotateFrame(const Matrix& rotation) {
    Matrix axes;
    axes.SetIdentity();
    SetRow(&axes, 1, right, 0.0f);
    SetRow(&axes, 2, up, 0.0f);
    SetRow(&axes, 3, front, 0.0f);
    // Each new row is a mix of the old axes weighted by the rotation's row, so the turn is about
    // the model's own axes, not the world's.
    axes.SetProduct(rotation, axes);
    right = Row(axes, 1);
    up = Row(axes, 2);
    front = Row(axes, 3);
}

// A member-function pointer lets RotateX, RotateY and RotateZ share this path.
void Model::RotateAbout(void (Matrix::*setRotation)(Angle16), Angle16 a) {
    Matrix r;
    (r.*setRotation)(a);
    RotateFrame(r);
}

void Model::LookAt(const Vector3* eye, const Vector3* target, const Vector3* upVector) {
    position = *eye;
    front = Normalized(target->Subtract(*eye));
    Vector3 u = upVector ? *upVector : Vector3{0, 1, 0};
    // Straight up or down, the default up is parallel to front and the cross product would vanish,
    // so (0, 0, -front.y) replaces any up given. For front (0, 1, 0), u is (0, 0, -1) and right
    // comes out as (1, 0, 0). Only exact ±1 takes this branch.
    if (front.x == 0.0f && front.z == 0.0f && (front.y == 1.0f || front.y == -1.0f)) u = {0, 0, -front.y};
    right = Normalized(CrossOf(u, front));
    up = Normalized(CrossOf(front, right));
}

void Model::SetAxes(const Vector3* f, const Vector3* u, const Vector3* r) {
    front = *f;
    up = *u;
    right = *r;
}

// Front is kept as given, so a non-unit front gives non-unit axes. Right is rebuilt from the old
// up, and up is then rebuilt so that the three are perpendicular.
void Model::SetFront(const Vector3* f) {
    front = *f;
    right = Normalized(CrossOf(up, front));
    up = CrossOf(front, right);
}

// Same pattern: front comes from right × old up, and up is rebuilt from those two.
void Model::SetRight(const Vector3* r) {
    right = *r;
    front = Normalized(CrossOf(right, up));
    up = CrossOf(front, right);
}

// Up is normalised first, and the other two axes are rebuilt around it.
void Model::SetUp(const Vector3* u) {
    up = Normalized(*u);
    front = Normalized(CrossOf(right, up));
    right = CrossOf(up, front);
}

// Any scale inside the matrix stays in the axes; the scale field is untouched, and Update
// multiplies by it again.
void Model::SetTransformMatrix(const Matrix& m) {
    right = Row(m, 1);
    up = Row(m, 2);
    front = Row(m, 3);
    position = Row(m, 4);
}

void Model::SetRotationQuaternion(const float q[4]) {
    // The engine's quaternion matrix turns by the conjugate: conjugating
    // first gives the rotation of q itself.
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    Matrix m;
    m.SetRotationQuaternion(conjugate);
    right = Row(m, 1);
    up = Row(m, 2);
    front = Row(m, 3);
}

// asin of front.y gives a positive pitch when front tips upward.
Angle16 Model::GetPitchAngle() const { return RadianToAngle(std::asin(ClampUnit(front.y))); }

Angle16 Model::GetYawAngle() const {
    // Straight up or down, front.x and front.z are 0, so the heading is read from up instead.
    // Otherwise front (1, 0, 0) gives π/2 and (0, 0, 1) gives 0.
    if (front.y == 1.0f || front.y == -1.0f) return RadianToAngle(std::atan2(up.x, up.z));
    return RadianToAngle(std::atan2(front.x, front.z));
}

Angle16 Model::GetRollAngle() const {
    // across is the horizontal length of front; dividing right.y by it gives the roll's sine. When
    // upside down (up.y < 0), asin's half-range answer is mirrored to π - r.
    const float across = std::sqrt(std::max(0.0f, 1.0f - front.y * front.y));
    if (across == 0.0f) return 0;  // looking straight up or down: no roll to measure
    float r = std::asin(ClampUnit(right.y / across));
    if (up.y < 0.0f) r = 3.14159265f - r;
    return RadianToAngle(r);
}

// ---------------------------------------------------------------------------
// Update and drawing

void Model::AnimateFrames(float time) { ::AnimateFrames(frames, time); }

void Model::UpdateMeshes(float time) {
    // Own frames first; then the attached model gets this world before its frames are animated at
    // the same time.
    AnimateFrames(time);
    if (attachedModel) {
        attachedModel->world = world;
        attachedModel->AnimateFrames(time);
    }
    for (ResourceObject* node = meshes.head; node; node = node->next) {
        auto* mesh = static_cast<Mesh*>(node);
        // Meshes without a frame pass null. Each box is refreshed right after its mesh's matrix is
        // combined.
        mesh->CombineMatrix(nullptr, mesh->frame ? mesh->frame->GetCombinedMatrix() : nullptr, &world);
        mesh->UpdateWorldBox();
    }
    for (ResourceObject* node = heightFieldNodes.head; node; node = node->next) {
        static_cast<HeightFieldNode*>(node)->UpdateWorldBox(world);
    }
}

void Model::Update(float time) {
    // A billboard turns its front toward the current camera position on every update, keeping its
    // present up as the hint.
    if (billboard) {
        Vector3 camera{0, 0, 0};
        GetCurrentCameraPosition(&camera);
        const Vector3 eye = position, ownUp = up;
        LookAt(&eye, &camera, &ownUp);
    }
    Matrix s, r;
    s.SetScaling(scale.x, scale.y, scale.z);
    r.SetIdentity();
    SetRow(&r, 1, right, 0.0f);
    SetRow(&r, 2, up, 0.0f);
    SetRow(&r, 3, front, 0.0f);
    SetRow(&r, 4, position, 1.0f);
    // World = scale × axes. With row vectors, a local point is scaled along the model's own axes
    // before it is turned and moved: scale (2, 1, 1), right (1, 0, 0) and position (5, 0, 0) take
    // (1, 0, 0) to (7, 0, 0).
    world.SetProduct(s, r);
    UpdateMeshes(time);
}

// Replaces the world outright; the axes, position and scale are neither read nor changed. Frames
// are animated at time 0.
void Model::UpdateWithMatrix(const Matrix& m) {
    world = m;
    UpdateMeshes(0.0f);
}

void Model::DrawInMode(int32_t mode) {
    // Meshes read this mode while drawing. The drawn-cell count and flags restart on every draw,
    // and texture stages 0 to 3 are cleared so that no earlier texture carries over.
    modelDrawMode = mode;
    drawnCellCount = 0;
    std::fill(cellFlags.begin(), cellFlags.end(), 0);
    for (int stage = 0; stage < 4; ++stage) ::SetTexture(nullptr, stage);
    if (heightFieldNodes.head) {
        const auto visible = [](const HeightFieldNode& n) { return IsVisible(n.worldBoxCorners, n.worldBoxPlanes); };
        const auto drawCell = [](Mesh* mesh) { mesh->Draw(); };
        // Cells outside the flag table (none in a generated field) are drawn unmarked.
        std::vector<int32_t> spare;
        int32_t* flags = cellFlags.data();
        if (cellFlags.empty()) {
            // The spare table holds one flag per node, and at least one, so that Draw always gets
            // a writable table.
            spare.assign(static_cast<size_t>(std::max(heightFieldNodes.GetCount(), 1)), 0);
            flags = spare.data();
        }
        // A height-field model draws only through the tree from the first node; its mesh list is
        // not walked afterwards.
        static_cast<HeightFieldNode*>(heightFieldNodes.head)->Draw(&drawnCellCount, flags, visible, drawCell);
        return;
    }
    for (ResourceObject* node = meshes.head; node; node = node->next) static_cast<Mesh*>(node)->Draw();
}

void Model::DrawBoundingBoxes(uint32_t colour) {
    // Height-field models draw no boxes.
    if (heightFieldNodes.head) return;
    for (ResourceObject* node = meshes.head; node; node = node->next) {
        static_cast<Mesh*>(node)->DrawBoundingBox(colour);
    }
}

// ---------------------------------------------------------------------------
// Per-mesh setters

const char* Model::SetMeshMorphTarget(uint32_t meshIndex, Model* target, uint32_t targetMeshIndex) {
    // Mesh index first; then a null target or a bad target index gives the second text. Otherwise
    // the result is that of Mesh::SetMorphTarget.
    if (meshIndex >= static_cast<uint32_t>(meshes.GetCount())) return NoSuchMeshText();
    if (!target || targetMeshIndex >= static_cast<uint32_t>(target->meshes.GetCount())) {
        return NoSuchTargetMeshText();
    }
    return GetMesh(static_cast<int32_t>(meshIndex))
        ->SetMorphTarget(target->GetMesh(static_cast<int32_t>(targetMeshIndex)), nullptr);
}

// Each setter only stores a field; the mode fields take effect through RebuildMeshShaders.
void Model::SetMeshVectorX(float v, uint32_t i) { ForEachMesh(i, [v](Mesh* m) { m->SetVectorX(v); }); }
void Model::SetMeshVectorY(float v, uint32_t i) { ForEachMesh(i, [v](Mesh* m) { m->SetVectorY(v); }); }
void Model::SetMeshVectorZ(float v, uint32_t i) { ForEachMesh(i, [v](Mesh* m) { m->SetVectorZ(v); }); }
void Model::SetMeshTexOffsetU(float v, uint32_t i) { ForEachMesh(i, [v](Mesh* m) { m->SetTexOffsetU(v); }); }
void Model::SetMeshTexOffsetV(float v, uint32_t i) { ForEachMesh(i, [v](Mesh* m) { m->SetTexOffsetV(v); }); }
void Model::SetMeshCulling(int32_t flag, uint32_t i) { ForEachMesh(i, [flag](Mesh* m) { m->culling = flag; }); }
void Model::SetMeshEnabled(int32_t flag, uint32_t i) { ForEachMesh(i, [flag](Mesh* m) { m->enabled = flag; }); }
void Model::SetMeshLightingMode(uint32_t mode, uint32_t i) {
    ForEachMesh(i, [mode](Mesh* m) { m->lightingMode = mode; });
}
void Model::SetMeshTexCoordMode(uint32_t mode, uint32_t i) {
    ForEachMesh(i, [mode](Mesh* m) { m->texCoordMode = mode; });
}
void Model::SetMeshTransformMode(uint32_t mode, uint32_t i) {
    ForEachMesh(i, [mode](Mesh* m) { m->transformMode = mode; });
}
void Model::RebuildMeshShaders(uint32_t i) { ForEachMesh(i, [](Mesh* m) { m->RebuildShader(); }); }
void Model::ApplyMeshLights(uint32_t i) {
    // Uses the model's current world, so call it after Update to bake lights for the present
    // placement.
    ForEachMesh(i, [this](Mesh* m) { m->ApplyLights(&world, nullptr); });
}

void Model::SetTexture(uint32_t stage, Texture* texture, uint32_t meshIndex, uint32_t materialIndex) {
    // The material index is judged per mesh: with meshes of 2 and 4 materials, index 3 sets
    // material 3 of the second mesh and every material of the first.
    ForEachMesh(meshIndex, [=](Mesh* m) {
        m->ForEachMaterial(materialIndex, [=](Material* material) { material->SetTexture(texture, stage); });
    });
}

void Model::SetDiffuse(float alpha, float red, float green, float blue, uint32_t meshIndex) {
    ForEachMesh(meshIndex, [=](Mesh* m) {
        m->ForEachMaterial(kAll, [=](Material* material) {
            // Reads the whole material and replaces only the diffuse colour, so the other terms
            // are kept. The alpha argument comes first but is stored last.
            gpu::D3DMATERIAL8 d;
            material->GetMaterial(&d);
            d.Diffuse = {red, green, blue, alpha};
            material->SetMaterial(&d);
        });
    });
}

void Model::SetTextureStageState(uint32_t state, uint32_t value, uint32_t meshIndex, uint32_t materialIndex) {
    ForEachMesh(meshIndex, [=](Mesh* m) { m->SetTextureStageState(state, value, materialIndex); });
}

void Model::SetShaderConstantA(uint32_t reg, uint32_t kind, const float* v, uint32_t i) {
    ForEachMesh(i, [=](Mesh* m) { m->SetShaderConstantA(reg, kind, v); });
}

void Model::SetShaderConstantB(uint32_t reg, uint32_t kind, const float* v, uint32_t i) {
    ForEachMesh(i, [=](Mesh* m) { m->SetShaderConstantB(reg, kind, v); });
}

// ---------------------------------------------------------------------------
// Height field

int32_t Model::IsCellDrawn(int32_t i, int32_t j) const {
    // Flags are stored row by row along j: with 4 cells per side, (i 1, j 2) is flag 9. They hold
    // the result of the last draw.
    if (i < 0 || j < 0 || i >= gridCellsPerSide || j >= gridCellsPerSide) return 0;
    const size_t at = static_cast<size_t>(i + gridCellsPerSide * j);
    return at < cellFlags.size() ? cellFlags[at] : 0;
}

int32_t Model::GetCellAt(float x, float z, int32_t* i, int32_t* j) const {
    // Only points strictly inside the field, which is centred on the origin, count; points on the
    // edge return 0 and leave i and j untouched.
    if (gridCellsPerSide <= 0 || !(x > -fieldSizeX / 2 && x < fieldSizeX / 2 && z > -fieldSizeZ / 2 &&
                                   z < fieldSizeZ / 2)) {
        return 0;
    }
    // Rounding just inside the far edge may reach the count: stay on the grid.
    *i = std::clamp(static_cast<int32_t>((fieldSizeX / 2 + x) / cellSizeX), 0, gridCellsPerSide - 1);
    *j = std::clamp(static_cast<int32_t>((fieldSizeZ / 2 + z) / cellSizeZ), 0, gridCellsPerSide - 1);
    return 1;
}

float Model::GetHeightAt(float x, float z, Vector3* normal) const {
    int32_t i = 0, j = 0;
    if (!GetCellAt(x, z, &i, &j)) return 0.0f;
    // Cell meshes are listed in the same row-by-j order as the flags. Vertex 0 is the corner the
    // quad offsets are measured from.
    const Mesh* cell = GetMesh(gridCellsPerSide * j + i);
    const int32_t perRow = cellVerticesPerRow;
    if (!cell || perRow < 2 || cell->vertexCount < perRow * perRow) return 0.0f;
    const WorkVertex& q = cell->vertices[0];
    const int32_t col = std::clamp(static_cast<int32_t>((x - q.position[0]) / quadSizeX), 0, perRow - 2);
    const int32_t row = std::clamp(static_cast<int32_t>((z - q.position[2]) / quadSizeZ), 0, perRow - 2);
    const auto at = [&](int32_t r, int32_t c) {
        const float* p = cell->vertices[static_cast<size_t>(r * perRow + c)].position;
        return Vector3{p[0], p[1], p[2]};
    };
    const Vector3 p00 = at(row, col), p01 = at(row, col + 1), p10 = at(row + 1, col), p11 = at(row + 1, col + 1);
    // The sign of this 2D cross product tells which side of the p10–p01 diagonal the point is on,
    // and so which of the quad's two triangles holds it.
    const Plane plane = (x - p10.x) * (z - p01.z) - (z - p10.z) * (x - p01.x) >= 0.0f
                            ? PlaneFromPoints(p01, p11, p10)
                            : PlaneFromPoints(p00, p01, p10);
    Vector3 hit;
    // A vertical segment ±1.1 × maxHeight around the point meets the plane. The 0.0 returned on
    // any failure is the same as a true height of 0, and normal stays untouched in those cases.
    if (!PlaneIntersectLine(&hit, plane, {x, maxHeight * 1.1f, z}, {x, maxHeight * -1.1f, z})) return 0.0f;
    if (normal) *normal = Normalized({-plane.a, -plane.b, -plane.c});
    return hit.y;
}

void Model::BuildHeightFieldNode(HeightFieldNode* node, int32_t i, int32_t j, int32_t size) {
    ::BuildHeightFieldNode(node, i, j, size, gridCellsPerSide, [this](int32_t cellIndex) {
        Mesh* mesh = GetMesh(cellIndex);
        return mesh ? HeightFieldCell{mesh, mesh->boxMin, mesh->boxMax} : HeightFieldCell{nullptr, {}, {}};
    }, &heightFieldNodes);
}

// ---------------------------------------------------------------------------
// Picking, discarding, attaching, single meshes

int32_t Model::PickMesh(float x, float y, float z) const {
    // The ray always points along +z. Each test uses the mesh's world matrix with its local box,
    // and the index is the list position.
    const Vector3 origin{x, y, z}, direction{0, 0, 1};
    int32_t index = 0;
    for (ResourceObject* node = meshes.head; node; node = node->next, ++index) {
        const auto* mesh = static_cast<const Mesh*>(node);
        if (IntersectRayBox(mesh->world, mesh->boxMin, mesh->boxMax, &origin, &direction)) return index;
    }
    return -1;
}

int32_t Model::DiscardMeshBuffers() {
    // Works once: a second call returns 0. Materials and buffers go and each mesh is disabled, but
    // the frames stay, and UpdateMeshes still animates them once the model is attached.
    if (discarded) return 0;
    for (ResourceObject* node = meshes.head; node; node = node->next) {
        auto* mesh = static_cast<Mesh*>(node);
        mesh->materials.ReleaseAll();
        mesh->ReleaseDeviceObjects();
        mesh->enabled = 0;
    }
    discarded = 1;
    return 1;
}

int32_t Model::AttachModel(Model* other) {
    if (!other || !other->discarded) return 0;
    // Taking the reference first keeps a model that is re-attached to the same owner from dropping
    // to zero in between.
    other->AddRef();
    if (attachedModel) attachedModel->Release();
    attachedModel = other;
    return 1;
}

Matrix* Model::GetMeshMatrix(uint32_t meshIndex, Matrix* out) const {
    if (const Mesh* mesh = GetMesh(static_cast<int32_t>(meshIndex))) *out = mesh->world;
    return out;
}

void Model::DrawMeshAt(uint32_t meshIndex, const Matrix& m) {
    Mesh* mesh = GetMesh(static_cast<int32_t>(meshIndex));
    if (!mesh) return;
    // The mesh keeps this matrix until the next Update combines it anew.
    mesh->world = m;
    mesh->UpdateWorldBox();
    mesh->Draw();
}

void Model::DrawMeshWithMatrix(uint32_t meshIndex, const Matrix& m) { DrawMeshAt(meshIndex, m); }

void Model::DrawMeshWithMeshMatrix(uint32_t meshIndex, Model* other, uint32_t otherMeshIndex) {
    const Mesh* source = other ? other->GetMesh(static_cast<int32_t>(otherMeshIndex)) : nullptr;
    if (source) DrawMeshAt(meshIndex, source->world);
}

void Model::DrawMeshWithFrameMatrix(uint32_t meshIndex, Model* other, uint32_t frameIndex) {
    const auto* frame = other ? static_cast<const Frame*>(other->frames.GetAt(static_cast<int32_t>(frameIndex)))
                              : nullptr;
    // The frame's own local matrix, neither combined with its parents nor animated.
    if (frame) DrawMeshAt(meshIndex, frame->local);
}

int32_t Model::FindFrameIndex(const char* name) const {
    int32_t index = 0;
    // The list position of the first frame with that name.
    for (ResourceObject* node = frames.head; node; node = node->next, ++index) {
        if (static_cast<Frame*>(node)->HasName(name)) return index;
    }
    return -1;
}

int32_t Model::FindMeshIndex(const char* name) const {
    int32_t index = 0;
    for (ResourceObject* node = meshes.head; node; node = node->next, ++index) {
        // A null name matches no mesh, so the result is -1.
        if (name && std::strcmp(static_cast<Mesh*>(node)->GetName(), name) == 0) return index;
    }
    return -1;
}

void Model::GetFrameMatrixAt(Matrix* out, uint32_t frameIndex, float time) const {
    // Evaluates the frame at the given time without changing the frames; out is left alone for a
    // bad index.
    if (const auto* frame = static_cast<const Frame*>(frames.GetAt(static_cast<int32_t>(frameIndex)))) {
        *out = ComputeAnimatedMatrix(*frame, time);
    }
}
