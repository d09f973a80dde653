/*
 * These tests check the model generators against hand-worked counts, coordinates, indices and
 * names. They also cover the parameter errors that leave an empty but listed model, and the
 * height-field generator with its sampling, normals and quadtree. HeightFieldBuild is checked to
 * make, in parts, the same field that one call makes. Every case runs on the model layer started
 * by the fixture and reads Mesh fields directly. HeightPicture supplies the A8R8G8B8 source
 * images.
 */
#include "engine/models/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/models/frame.h"
#include "engine/models/mesh.h"
#include "engine/models/model.h"
#include "tests/engine/models/model_fixture.h"

namespace {

class PrimitivesTest : public ModelLayerTest {};

// n must not exceed the mesh's index count.
std::vector<uint16_t> FirstIndices(const Mesh* mesh, size_t n) {
    return std::vector<uint16_t>(mesh->indices.begin(), mesh->indices.begin() + n);
}

TEST_F(PrimitivesTest, EachGeneratorBuildsOneMeshWithItsCountsAndIndices) {
    struct Case {
        const char* name;
        std::function<Model*()> make;
        int vertices, indices;
        std::vector<uint16_t> firstIndices;
    };
    // Worked counts: a 4 x 3 plane has 12 vertices and 3 x 2 quads of 6 indices, 36 in all. A cube
    // has 6 faces of 4 vertices. The sphere has 20 rings of 21 vertices and 20 x 19 quads, giving
    // 2280 indices.
    const Case cases[] = {
        {"billboard", [] { return CreateBillboardModel(2, 4, nullptr); }, 4, 6, {0, 1, 2, 2, 1, 3}},
        {"plane 2x2", [] { return CreatePlaneModelXY(10, 6, 2, 2, 1, nullptr); }, 4, 6, {2, 1, 0, 3, 1, 2}},
        {"plane 4x3", [] { return CreatePlaneModelXZ(10, 6, 4, 3, 1, nullptr); }, 12, 36, {4, 1, 0, 5, 1, 4}},
        {"cube", [] { return CreateCubeModel(2, 4, 6, nullptr); }, 24, 36, {0, 1, 2, 3, 2, 1, 4, 5, 6}},
        {"sphere 20x20", [] { return CreateSphereModel(1, 2, 3, 20, 20, nullptr); }, 420, 2280, {0, 1, 21, 1, 22, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model* model = c.make();
        ASSERT_EQ(model->GetMeshCount(), 1);
        const Mesh* mesh = model->GetMesh(0);
        EXPECT_EQ(mesh->vertexCount, c.vertices);
        EXPECT_EQ(mesh->indexCount, c.indices);
        EXPECT_EQ(FirstIndices(mesh, c.firstIndices.size()), c.firstIndices);
        EXPECT_EQ(mesh->frame, model->rootFrame);
        // Each generator puts all its triangles under material 0, so the primitive count is the
        // index count divided by 3.
        EXPECT_EQ(mesh->GetMaterial(0)->GetPrimitiveCount(), static_cast<uint32_t>(c.indices / 3));
        EXPECT_NE(mesh->vertexBuffer, nullptr);
        EXPECT_EQ(mesh->shaderKey, 0x10010801u);
        // Every generated vertex starts opaque white.
        for (const WorkVertex& v : mesh->vertices) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        model->Release();
    }
}

TEST_F(PrimitivesTest, PlaneCornersAndTextureRepeatAboutTheCentre) {
    Model* plane = CreatePlaneModelXY(10, 6, 2, 2, 1, nullptr);
    const Mesh* mesh = plane->GetMesh(0);
    // Row 0 is the bottom edge; v runs from 1 at the bottom to 0 at the top.
    const float expected[4][5] = {{-5, -3, 0, 0, 1}, {5, -3, 0, 1, 1}, {-5, 3, 0, 0, 0}, {5, 3, 0, 1, 0}};
    for (int k = 0; k < 4; ++k) {
        const WorkVertex& v = mesh->vertices[k];
        EXPECT_EQ((std::vector<float>{v.position[0], v.position[1], v.position[2], v.u, v.v}),
                  (std::vector<float>(expected[k], expected[k] + 5)));
        EXPECT_EQ(v.normal[2], -1.0f);
    }
    Model* twice = CreatePlaneModelXZ(10, 6, 2, 2, 2, nullptr);
    const WorkVertex& corner = twice->GetMesh(0)->vertices[3];
    // A repeat of 2 spreads the texture about its centre: u runs from -0.5 to 1.5 and v from 1.5
    // to -0.5. The far corner of the XZ plane gets z = 6 / 2 = 3.
    EXPECT_EQ((std::vector<float>{corner.position[1], corner.position[2], corner.u, corner.v}),
              (std::vector<float>{0, 3, 1.5f, -0.5f}));
    EXPECT_EQ(corner.normal[2], -1.0f);  // the XZ plane keeps the XY plane's normal
}

TEST_F(PrimitivesTest, SphereRingsRunFromTheTopPoleToTheBottomPole) {
    Model* sphere = CreateSphereModel(1, 2, 3, 20, 20, nullptr);
    const Mesh* mesh = sphere->GetMesh(0);
    // Ring 0 puts all 21 of its vertices on the top pole (0, 2, 0), and ring 19 puts them on the
    // bottom pole, y = -2.
    for (int s = 0; s <= 20; ++s) {
        const WorkVertex& top = mesh->vertices[s];
        EXPECT_NEAR(top.position[0], 0.0f, 1e-6f);
        EXPECT_EQ(top.position[1], 2.0f);
        EXPECT_NEAR(top.position[2], 0.0f, 1e-6f);
        EXPECT_EQ(mesh->vertices[19 * 21 + s].position[1], -2.0f);
    }
    // The equator point of s = 5 (theta = 3/2 pi) lies on -x; normals are the
    // positions normalised.
    const WorkVertex& side = mesh->vertices[10 * 21 + 5];
    // The rings are pi/19 apart, so ring 10 lies at the angle 10 pi / 19 from the top pole.
    const float phi = 10 * 3.14159265358979f / 19;
    EXPECT_NEAR(side.position[0], -std::sin(phi), 1e-5f);
    const float length = std::sqrt(side.position[0] * side.position[0] + side.position[1] * side.position[1] +
                                   side.position[2] * side.position[2]);
    EXPECT_NEAR(side.normal[0], side.position[0] / length, 1e-6f);
    EXPECT_FLOAT_EQ(side.u, 0.75f);
    EXPECT_EQ(mesh->boxMax.y, 2.0f);
    // The equator, at pi/2, would need ring 9.5, so the widest rings stay just short of the z
    // radius 3.
    EXPECT_LT(mesh->boxMax.z, 3.0f);  // no ring lies on the equator
}

TEST_F(PrimitivesTest, ParameterErrorsGiveAListedModelWithoutFrameOrMesh) {
    const std::function<Model*()> bad[] = {
        [] { return CreatePlaneModelXY(1, 1, 1, 5, 1, nullptr); },
        [] { return CreatePlaneModelXZ(1, 1, 5, 1, 1, nullptr); },
        [] { return CreatePlaneModelXY(1, 1, 300, 300, 1, nullptr); },  // beyond 16-bit indices
        [] { return CreateSphereModel(1, 1, 1, 2, 20, nullptr); },
        [] { return CreateSphereModel(1, 1, 1, 20, 2, nullptr); },
    };
    // Each refusal still adds a model to modelList with no frame and no mesh, and Draw on it must
    // return without drawing.
    for (size_t i = 0; i < std::size(bad); ++i) {
        const int before = modelList.GetCount();
        Model* model = bad[i]();
        EXPECT_EQ(model->rootFrame, nullptr) << i;
        EXPECT_EQ(model->GetMeshCount(), 0) << i;
        EXPECT_EQ(modelList.GetCount(), before + 1) << i;
        model->Draw();
    }
}

TEST_F(PrimitivesTest, NameCountersCountModelsPerGeneratorAndTheTwoPlanesShareOne) {
    Model* a = CreatePlaneModelXY(1, 1, 2, 2, 1, nullptr);
    // A refused plane takes no number, so the next plane gets 01. XY and XZ planes count from the
    // same counter.
    Model* refused = CreatePlaneModelXY(1, 1, 1, 1, 1, nullptr);  // names nothing
    Model* b = CreatePlaneModelXZ(1, 1, 2, 2, 1, nullptr);
    Model* cube = CreateCubeModel(1, 1, 1, nullptr);
    EXPECT_STREQ(a->rootFrame->GetName(), "Frame_Plane_00");
    EXPECT_STREQ(b->rootFrame->GetName(), "Frame_Plane_01");
    EXPECT_STREQ(b->GetMesh(0)->GetName(), "Mesh_Plane_01");
    EXPECT_STREQ(cube->rootFrame->GetName(), "Frame_Cube_00");
    EXPECT_EQ(b->FindMeshIndex("Mesh_Plane_01"), 0);
    // A new start of the layer finds no model left, as at shut-down.
    for (Model* m : {a, refused, b, cube}) m->Release();
    // Restarting the layer resets the counters, so the next cube is numbered 00 again.
    InitializeModels();
    EXPECT_STREQ(CreateCubeModel(1, 1, 1, nullptr)->rootFrame->GetName(), "Frame_Cube_00");
}

// A square A8R8G8B8 height image whose red byte is red(i, j).
struct HeightPicture {
    HeightPicture(int width, int height, const std::function<uint8_t(int, int)>& red) : w(width), h(height) {
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        for (int j = 0; j < h; ++j) {
            // Byte 2 of each 4-byte A8R8G8B8 pixel is red in memory order (blue, green, red,
            // alpha). The other bytes stay zero.
            for (int i = 0; i < w; ++i) pixels[(static_cast<size_t>(j) * w + i) * 4 + 2] = red(i, j);
        }
    }
    HeightImage image(gpu::D3DFORMAT format = gpu::D3DFMT_A8R8G8B8) const {
        // The pitch is w x 4 bytes, with no padding between rows.
        return {w, h, format, pixels.data(), w * 4};
    }
    int w, h;
    std::vector<uint8_t> pixels;
};

TEST_F(PrimitivesTest, HeightFieldSizesAndRefusals) {
    const auto flat = [](int, int) -> uint8_t { return 0; };
    struct Case {
        int width, height, meshNum;
        gpu::D3DFORMAT format;
        bool hasFrame;
        int meshes;
    };
    const Case cases[] = {
        {161, 161, 16, gpu::D3DFMT_A8R8G8B8, true, 256},
        {171, 171, 16, gpu::D3DFMT_A8R8G8B8, true, 256},  // 171 mod 10 = 1: the last ten rows are unused
        {160, 160, 16, gpu::D3DFMT_A8R8G8B8, false, 0},   // size error
        {161, 160, 16, gpu::D3DFMT_A8R8G8B8, false, 0},   // not square
        {161, 161, 16, gpu::D3DFMT_X8R8G8B8, true, 0},    // not made for wide use
        {9, 9, 0, gpu::D3DFMT_A8R8G8B8, false, 0},        // no cells
        {9, 9, 16, gpu::D3DFMT_A8R8G8B8, false, 0},       // image smaller than the grid
        {513, 513, 2, gpu::D3DFMT_A8R8G8B8, true, 0},     // 257 x 257 vertices per cell overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "/" + std::to_string(c.meshNum));
        const HeightPicture picture(c.width, c.height, flat);
        // Take 161 pixels and 16 cells per side: that gives 160 / 16 = 10 quads per cell. Each
        // cell has 11 x 11 = 121 vertices and 10 x 10 x 6 = 600 indices, and 2000 / 160 = 12.5
        // units per quad.
        Model* model = CreateHeightFieldModel(picture.image(c.format), c.meshNum, 2000, 2000, 300, 10, nullptr);
        EXPECT_EQ(model->rootFrame != nullptr, c.hasFrame);
        ASSERT_EQ(model->GetMeshCount(), c.meshes);
        model->Draw();
        // The height query gives 0 on every case here, including the refusals and the flat images.
        EXPECT_EQ(model->GetHeightAt(1, 1, nullptr), 0.0f);
        if (c.meshes) {
            EXPECT_EQ(model->GetMesh(0)->vertexCount, 121);
            EXPECT_EQ(model->GetMesh(0)->indexCount, 600);
            EXPECT_EQ(std::string(model->rootFrame->GetName()).rfind("HightField_", 0), 0u);
            // Mesh 17 sits in row 1, column 1 of the 16-wide grid, so its name ends in _1_1.
            EXPECT_EQ(model->GetMesh(17)->GetName(), std::string(model->rootFrame->GetName()) + "_1_1");
            EXPECT_EQ(model->gridCellsPerSide, 16);
            EXPECT_EQ(model->cellVerticesPerRow, 11);
            EXPECT_EQ(model->quadSizeX, 12.5f);
            // The quadtree holds one node per cell at each level, from 1 root down to the 16 x 16
            // cells.
            EXPECT_EQ(model->heightFieldNodes.GetCount(), 1 + 4 + 16 + 64 + 256);
            EXPECT_EQ(model->cellFlags.size(), 256u);
            EXPECT_EQ(model->GetMesh(255)->culling, 0);
        }
        model->Release();
    }
}

TEST_F(PrimitivesTest, FlatFieldHasUpNormalsAndARampGivesItsHeights) {
    const HeightPicture black(33, 33, [](int, int) -> uint8_t { return 0; });
    // 33 pixels over 4 cells gives 8 quads per cell, with 9 vertices per row. A size of 64 over 32
    // quads makes each quad 2 units, so pixel i lies at x = 2 i - 32.
    Model* flat = CreateHeightFieldModel(black.image(), 4, 64, 64, 100, 1, nullptr);
    ASSERT_EQ(flat->GetMeshCount(), 16);
    for (ResourceObject* node = flat->meshes.head; node; node = node->next) {
        for (const WorkVertex& v : static_cast<Mesh*>(node)->vertices) {
            ASSERT_EQ((std::vector<float>{v.position[1], v.normal[0], v.normal[1], v.normal[2]}),
                      (std::vector<float>{0, 0, 1, 0}));
        }
    }
    // Red rises by 5 per column: y = 5 i x 255 / 255 = 5 i over x = 2 i - 32.
    const HeightPicture ramp(33, 33, [](int i, int) { return static_cast<uint8_t>(5 * i); });
    Model* slope = CreateHeightFieldModel(ramp.image(), 4, 64, 64, 255, 1, nullptr);
    Vector3 normal{};
    // At x = -31, i = 0.5, so the height is 5 x 0.5 = 2.5. At x = 20.5, i = 26.25, so the height
    // is 131.25.
    EXPECT_NEAR(slope->GetHeightAt(-31.0f, 3.3f, &normal), 2.5f, 1e-4f);
    EXPECT_NEAR(slope->GetHeightAt(20.5f, -7.0f, nullptr), 131.25f, 1e-3f);
    // The surface faces up and away from the rise (-x).
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_GT(normal.y, 0.0f);
    // The height rises 5 per 2 units of x, a slope of 2.5, so the normal's x over y is -2.5.
    EXPECT_NEAR(normal.x / normal.y, -2.5f, 1e-4f);
    EXPECT_EQ(slope->GetHeightAt(-32.0f, 0.0f, nullptr), 0.0f);  // on the edge: outside
    // Just inside the far corner, i is close to 32, giving a height of 5 x 32 = 160.
    EXPECT_NEAR(slope->GetHeightAt(31.9999f, 31.9999f, nullptr), 160.0f, 1e-2f);
    // Cells share their border normals.
    const WorkVertex& left = slope->GetMesh(0)->vertices[8];
    const WorkVertex& right = slope->GetMesh(1)->vertices[0];
    EXPECT_EQ((std::vector<float>(left.normal, left.normal + 3)), (std::vector<float>(right.normal, right.normal + 3)));
}


// The bytes of every cell mesh's vertices and indices, in mesh order.
std::vector<uint8_t> FieldBytes(Model* model) {
    // The field is compared as raw WorkVertex and index bytes, so every field must match bit for
    // bit.
    std::vector<uint8_t> bytes;
    const auto append = [&bytes](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    for (ResourceObject* node = model->meshes.head; node; node = node->next) {
        const auto* mesh = static_cast<const Mesh*>(node);
        append(mesh->vertices.data(), mesh->vertices.size() * sizeof(WorkVertex));
        append(mesh->indices.data(), mesh->indices.size() * sizeof(mesh->indices[0]));
    }
    return bytes;
}

// A load builds the terrain a part at a time and lets its height image go
// once the build has started: the field is the one-call field, and a build
// dropped half way leaves no model behind.
TEST_F(PrimitivesTest, AFieldBuiltInPartsIsTheOneCallField) {
    const auto rough = [](int i, int j) { return static_cast<uint8_t>((i * 37 + j * j * 11 + i * j) % 251); };
    const HeightPicture whole(81, 81, rough);
    // 81 pixels over 8 cells gives 10 quads per cell and 64 meshes.
    Model* once = CreateHeightFieldModel(whole.image(), 8, 500, 700, 120, 3, nullptr);

    auto parted = std::make_unique<HeightPicture>(81, 81, rough);
    HeightFieldBuild build(parted->image(), 8, 500, 700, 120, 3, nullptr);
    // The image is freed right after construction, so the parts that follow must not read the
    // caller's pixels.
    parted.reset();
    // The count starts at 1 for the work done by the constructor.
    int parts = 1;
    while (build.Continue()) ++parts;
    EXPECT_LE(parts, HeightFieldBuild::kParts);
    // Once the build is done, Continue keeps returning false.
    EXPECT_FALSE(build.Continue());
    Model* inParts = build.Finish();
    ASSERT_EQ(inParts->GetMeshCount(), 64);
    EXPECT_TRUE(FieldBytes(inParts) == FieldBytes(once));
    EXPECT_EQ(inParts->heightFieldNodes.GetCount(), once->heightFieldNodes.GetCount());
    EXPECT_EQ(inParts->GetHeightAt(30.0f, -40.0f, nullptr), once->GetHeightAt(30.0f, -40.0f, nullptr));

    const int models = modelList.GetCount();
    {
        HeightFieldBuild dropped(whole.image(), 8, 500, 700, 120, 3, nullptr);
        EXPECT_TRUE(dropped.Continue());
        // A started build has already listed its model, and dropping the build unlisted it again,
        // so the count returns to its earlier value.
        EXPECT_EQ(modelList.GetCount(), models + 1);
    }
    EXPECT_EQ(modelList.GetCount(), models);
    once->Release();
    inParts->Release();
}

}  // namespace
