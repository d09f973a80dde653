/*
 * Builds models from parameters: a billboard quad, XY and XZ planes, a box, a sphere scaled by
 * three radii, and a terrain from an image's red bytes. Each generator makes a model, adds a root
 * frame named from its own counter, adds one mesh through AddMesh, fills the mesh's work vertices
 * and 16-bit indices, and passes it to FinishMesh to create buffers and log. HeightFieldBuild
 * makes the terrain in steps. Its constructor reads the whole image into one shared grid. The
 * first Continue calls sum the grid's normals in bands, and the later ones copy cells out of the
 * grid into meshes and then finish the model.
 */
#include "engine/models/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/graphics/graphics_log.h"
#include "engine/graphics/surface.h"
#include "engine/models/frame.h"
#include "engine/models/height_field_node.h"
#include "engine/models/material.h"
#include "engine/models/mesh.h"
#include "engine/models/model.h"

namespace {

// The generators' name counters in one struct, which
// ResetPrimitiveNameCounters replaces whole.
struct NameCounters {
    // Each counter numbers the names of one kind of model from 0. AddRootFrame raises it once per
    // root frame.
    uint32_t billboardNameCounter = 0;
    uint32_t planeNameCounter = 0;
    uint32_t cubeNameCounter = 0;
    uint32_t sphereNameCounter = 0;
    uint32_t heightFieldNameCounter = 0;
} nameCounters;
// These references into the struct let the generators pass the address of a single counter, while
// ResetPrimitiveNameCounters can still replace the struct as a whole.
auto& billboardNameCounter = nameCounters.billboardNameCounter;
auto& planeNameCounter = nameCounters.planeNameCounter;
auto& cubeNameCounter = nameCounters.cubeNameCounter;
auto& sphereNameCounter = nameCounters.sphereNameCounter;
auto& heightFieldNameCounter = nameCounters.heightFieldNameCounter;

// The test is a strict >, so exactly 65536 vertices pass, e.g. a 256 x 256 plane.
constexpr int64_t kMaxMeshVertices = 65536;  // 16-bit indices
constexpr float kPi = 3.14159265358979f;

// The model's root frame, named from the counter's value before its increment.
Frame* AddRootFrame(Model* model, const char* format, uint32_t* counter) {
    auto* frame = new Frame;
    char name[64];
    // The counter's old value goes into the name and the counter then moves on. Callers that name
    // the mesh afterwards therefore use counter - 1 to get the same number. snprintf cuts the name
    // at 63 characters.
    std::snprintf(name, sizeof name, format, (*counter)++);
    frame->SetName(name);
    // The frame is both the root and an entry in the frame list. AddMesh attaches meshes to
    // rootFrame, so this call must come first.
    model->rootFrame = frame;
    model->frames.PushBack(frame);
    return frame;
}

// A plain mesh of the root frame with zeroed arrays and one material that
// draws all its indices.
Mesh* AddMesh(Model* model, const char* name, int32_t vertexCount, int32_t indexCount) {
    auto* mesh = new Mesh;
    model->meshes.PushBack(mesh);
    mesh->SetName(name);
    mesh->frame = model->rootFrame;
    // Every mesh made in this file uses layout 0 and its stride.
    mesh->layout = 0;
    mesh->stride = LayoutStride(0);
    mesh->AllocateArrays(vertexCount, indexCount);
    auto* material = new Material;
    mesh->materials.PushBack(material);
    // The range is given as a triangle count, indexCount / 3, e.g. 2 for the billboard's 6
    // indices.
    material->SetIndexRange(0, static_cast<uint32_t>(indexCount / 3));
    return mesh;
}

void LogMeshComplete(const Mesh* mesh) {
    LogGraphics("Vertex %d, Index %d, (%8.3lf,%8.3lf,%8.3lf)-(%8.3lf,%8.3lf,%8.3lf), %.3lfKB / Complete!\n",
                mesh->vertexCount, mesh->indexCount, mesh->boxMin.x, mesh->boxMin.y, mesh->boxMin.z,
                mesh->boxMax.x, mesh->boxMax.y, mesh->boxMax.z, mesh->GetMemorySize() / 1024.0);
}

// Buffers and box of a generator's one mesh, then its log line.
Model* FinishMesh(Model* model, Mesh* mesh, ProgressCallback progress) {
    // Progress is reported before and after buffer creation, and CreateBuffers also receives the
    // callback.
    ReportProgress(progress);
    mesh->CreateBuffers(progress);
    ReportProgress(progress);
    LogMeshComplete(mesh);
    return model;
}

// The two triangles of every quad of a grid `perRow` vertices wide, in row
// order: k + perRow, k + 1, k, then k + perRow + 1, k + 1, k + perRow.
template <typename Index>
void FillGridIndices(Index* out, int32_t perRow, int32_t quadColumns, int32_t quadRows) {
    for (int32_t j = 0; j < quadRows; ++j) {
        for (int32_t i = 0; i < quadColumns; ++i) {
            // With perRow = 3, the quad at i = 0, j = 0 has k = 0 and gives 3, 1, 0 and 4, 1, 3.
            // The sums are computed in int32_t and then narrowed to Index.
            const Index k = static_cast<Index>(j * perRow + i), w = static_cast<Index>(perRow);
            const Index six[6] = {static_cast<Index>(k + w), static_cast<Index>(k + 1), k,
                                  static_cast<Index>(k + w + 1), static_cast<Index>(k + 1), static_cast<Index>(k + w)};
            // Six entries are written per quad, so out must hold quadColumns * quadRows * 6
            // entries.
            for (Index n : six) *out++ = n;
        }
    }
}

// Fills one vertex by calling FillWorkVertices with a count of 1 on small local arrays.
void SetWorkVertex(WorkVertex* v, float x, float y, float z, const float normal[3], float u, float tv) {
    const float p[3] = {x, y, z}, uv[2] = {u, tv};
    FillWorkVertices(v, p, normal, uv, 1);
}

// Both planes: the second coordinate goes to y (XY) or to z (XZ); the
// normal is (0, 0, -1) in both.
Model* CreatePlane(float width, float height, int32_t columns, int32_t rows, float repeat, bool alongZ,
                   ProgressCallback progress) {
    // The model is created before the checks, so a failed check still returns a model, with no
    // frame or mesh.
    Model* model = NewModel();
    // The code divides by columns - 1 and rows - 1 below, so each axis needs at least two
    // vertices.
    if (columns < 2 || rows < 2) {
        LogGraphics("Error 頂点数は最低でも各軸2つ必要です\n");
        return model;
    }
    // The product is formed in 64 bits so it cannot overflow before the comparison. For example,
    // 300 x 300 = 90000 is refused.
    if (static_cast<int64_t>(columns) * rows > kMaxMeshVertices) {
        LogGraphics("ERROR : Vertex Overflow!!! [%lld]\n", static_cast<long long>(columns) * rows);
        return model;
    }
    AddRootFrame(model, "Frame_Plane_%02u", &planeNameCounter);
    char name[64];
    // counter - 1 is the number AddRootFrame just used, so the frame and the mesh share their
    // suffix, e.g. Frame_Plane_00 and Mesh_Plane_00.
    std::snprintf(name, sizeof name, "Mesh_Plane_%02u", planeNameCounter - 1);
    // For 3 x 3 vertices this gives 9 vertices and 2 * 2 quads * 6 = 24 indices.
    Mesh* mesh = AddMesh(model, name, columns * rows, (columns - 1) * (rows - 1) * 6);
    ReportProgress(progress);
    const float normal[3] = {0.0f, 0.0f, -1.0f};
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            const float fi = static_cast<float>(i) / static_cast<float>(columns - 1);
            const float fj = static_cast<float>(j) / static_cast<float>(rows - 1);
            // x runs from -width/2 at i = 0 to +width/2 at i = columns - 1, so the plane is
            // centred on the origin. The second coordinate does the same with height.
            const float x = width * static_cast<float>(i) / static_cast<float>(columns - 1) - width / 2;
            const float second = height * static_cast<float>(j) / static_cast<float>(rows - 1) - height / 2;
            // Texture coordinates are scaled about 0.5 by repeat, and v is flipped. With repeat =
            // 2, fi = 0 gives u = -0.5 and fi = 1 gives u = 1.5, while row 0 gets v = 1.5.
            const float u = (fi - 0.5f) * repeat + 0.5f, v = ((1.0f - fj) - 0.5f) * repeat + 0.5f;
            // The row-major order j * columns + i is the order FillGridIndices expects when perRow
            // = columns.
            SetWorkVertex(&mesh->vertices[static_cast<size_t>(j * columns + i)], x, alongZ ? 0.0f : second,
                          alongZ ? second : 0.0f, normal, u, v);
        }
    }
    ReportProgress(progress);
    FillGridIndices(mesh->indices.data(), columns, columns - 1, rows - 1);
    return FinishMesh(model, mesh, progress);
}

}  // namespace

void ResetPrimitiveNameCounters() {
    nameCounters = {};
}

Model* CreateBillboardModel(float width, float height, ProgressCallback progress) {
    Model* model = NewModel();
    model->billboard = 1;
    AddRootFrame(model, "Frame_Billboard_%02u", &billboardNameCounter);
    char name[64];
    std::snprintf(name, sizeof name, "Mesh_Billboard_%02u", billboardNameCounter - 1);
    Mesh* mesh = AddMesh(model, name, 4, 6);
    ReportProgress(progress);
    const float w = width / 2, h = height / 2;
    // The four corners lie in the z = 0 plane, centred on the origin, in the order top-left,
    // top-right, bottom-left, bottom-right. The texture coordinates follow the same order, with v
    // growing downward.
    const float positions[12] = {-w, h, 0, w, h, 0, -w, -h, 0, w, -h, 0};
    const float normals[12] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    const float texCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    FillWorkVertices(mesh->vertices.data(), positions, normals, texCoords, 4);
    ReportProgress(progress);
    // Two triangles cover the quad, 0, 1, 2 and 2, 1, 3, sharing the edge from vertex 1 to vertex
    // 2.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::copy_n(indices, 6, mesh->indices.begin());
    return FinishMesh(model, mesh, progress);
}

Model* CreatePlaneModelXY(float width, float height, int32_t columns, int32_t rows, float repeat,
                          ProgressCallback progress) {
    return CreatePlane(width, height, columns, rows, repeat, false, progress);
}

Model* CreatePlaneModelXZ(float width, float depth, int32_t columns, int32_t rows, float repeat,
                          ProgressCallback progress) {
    return CreatePlane(width, depth, columns, rows, repeat, true, progress);
}

Model* CreateCubeModel(float sizeX, float sizeY, float sizeZ, ProgressCallback progress) {
    Model* model = NewModel();
    AddRootFrame(model, "Frame_Cube_%02u", &cubeNameCounter);
    char name[64];
    std::snprintf(name, sizeof name, "Mesh_Cube_%02u", cubeNameCounter - 1);
    // Each face has its own four vertices so it keeps its own normal. Six faces give 24 vertices
    // and 36 indices.
    Mesh* mesh = AddMesh(model, name, 24, 36);
    ReportProgress(progress);
    const float a = sizeX / 2, b = sizeY / 2, c = sizeZ / 2;
    struct Face { float normal[3]; float corners[4][3]; };
    // Each face lists its corners in the order of the uv table: corners 0 and 1 get v = 0, and
    // corners 2 and 3 get v = 1.
    const Face faces[6] = {
        {{0, 1, 0}, {{-a, b, c}, {a, b, c}, {-a, b, -c}, {a, b, -c}}},
        {{0, -1, 0}, {{a, -b, c}, {-a, -b, c}, {a, -b, -c}, {-a, -b, -c}}},
        {{0, 0, -1}, {{-a, b, -c}, {a, b, -c}, {-a, -b, -c}, {a, -b, -c}}},
        {{0, 0, 1}, {{a, b, c}, {-a, b, c}, {a, -b, c}, {-a, -b, c}}},
        {{1, 0, 0}, {{a, b, -c}, {a, b, c}, {a, -b, -c}, {a, -b, c}}},
        {{-1, 0, 0}, {{-a, b, c}, {-a, b, -c}, {-a, -b, c}, {-a, -b, -c}}},
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const float* p = faces[f].corners[k];
            SetWorkVertex(&mesh->vertices[static_cast<size_t>(4 * f + k)], p[0], p[1], p[2], faces[f].normal,
                          uv[k][0], uv[k][1]);
        }
        // Face f owns vertices 4f to 4f + 3 and indices 6f to 6f + 5. For example, face 2 gives 8,
        // 9, 10 and 11, 10, 9.
        const uint16_t q = static_cast<uint16_t>(4 * f);
        const uint16_t six[6] = {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 2),
                                 static_cast<uint16_t>(q + 3), static_cast<uint16_t>(q + 2),
                                 static_cast<uint16_t>(q + 1)};
        std::copy_n(six, 6, mesh->indices.begin() + 6 * f);
    }
    return FinishMesh(model, mesh, progress);
}

Model* CreateSphereModel(float radiusX, float radiusY, float radiusZ, int32_t rings, int32_t segments,
                         ProgressCallback progress) {
    Model* model = NewModel();
    // rings - 1 and segments are divisors below, and each must be at least 3.
    if (rings < 3 || segments < 3) {
        LogGraphics("Error スライスとスタックが少なすぎます\n");
        return model;
    }
    // Each ring has segments + 1 vertices, because the seam column is repeated with u = 1 and u =
    // 0. For example, 10 rings and 16 segments give 170 vertices.
    const int64_t vertexCount = (static_cast<int64_t>(segments) + 1) * rings;
    if (vertexCount > kMaxMeshVertices) {
        LogGraphics("ERROR : Vertex Overflow!!! [%lld]\n", static_cast<long long>(vertexCount));
        return model;
    }
    AddRootFrame(model, "Frame_Sphere_%02u", &sphereNameCounter);
    char name[64];
    std::snprintf(name, sizeof name, "Mesh_Sphere_%02u", sphereNameCounter - 1);
    // (rings - 1) * segments quads of six indices join neighbouring rings.
    Mesh* mesh = AddMesh(model, name, static_cast<int32_t>(vertexCount), (rings - 1) * segments * 6);
    ReportProgress(progress);
    for (int32_t r = 0; r < rings; ++r) {
        // phi runs from 0 at the top pole (dy = 1) to pi at the bottom pole (dy = -1). The first
        // and last rings therefore sit on the poles.
        const float phi = static_cast<float>(r) * kPi / static_cast<float>(rings - 1);
        for (int32_t s = 0; s <= segments; ++s) {
            // theta falls from 2pi at s = 0 to 0 at s = segments, so both ends of a ring fall on
            // the same place.
            const float theta = 2 * kPi - static_cast<float>(s) * 2 * kPi / static_cast<float>(segments);
            // (0, 1, 0) turned about x by phi, then about y by theta.
            const float dx = std::sin(phi) * std::sin(theta), dy = std::cos(phi), dz = std::sin(phi) * std::cos(theta);
            // The position is the unit direction scaled by the three radii. The normal is that
            // same scaled vector after normalisation.
            Vector3 n{radiusX * dx, radiusY * dy, radiusZ * dz};
            const Vector3 p = n;
            n.Normalize();
            const float normal[3] = {n.x, n.y, n.z};
            // u goes from 1 at s = 0 to 0 at s = segments, and v goes from 0 at the top pole to 1
            // at the bottom.
            SetWorkVertex(&mesh->vertices[static_cast<size_t>(r * (segments + 1) + s)], p.x, p.y, p.z, normal,
                          1.0f - static_cast<float>(s) / static_cast<float>(segments), (1.0f - dy) / 2);
        }
    }
    ReportProgress(progress);
    uint16_t* out = mesh->indices.data();
    for (int32_t r = 0; r < rings - 1; ++r) {
        for (int32_t s = 0; s < segments; ++s) {
            // Vertex k on ring r is joined to k + 1 beside it and to k + segments + 1, the same
            // column on the next ring.
            const int32_t k = r * (segments + 1) + s;
            const int32_t six[6] = {k, k + 1, k + segments + 1, k + 1, k + segments + 2, k + segments + 1};
            for (int32_t n : six) *out++ = static_cast<uint16_t>(n);
        }
    }
    return FinishMesh(model, mesh, progress);
}

namespace {

// The grid fields, the cell flags and the quadtree of a built field.
void FinishHeightField(Model* model, int32_t meshNum, int32_t cell, float sizeX, float sizeZ, float height) {
    model->SetMeshCulling(0, Model::kAll);
    // gridCellsPerSide counts cell meshes along one side, and cellVerticesPerRow counts the
    // vertices along one cell side.
    model->gridCellsPerSide = meshNum;
    model->cellVerticesPerRow = cell + 1;
    model->cellSizeX = sizeX / static_cast<float>(meshNum);
    model->cellSizeZ = sizeZ / static_cast<float>(meshNum);
    model->fieldSizeX = sizeX;
    model->fieldSizeZ = sizeZ;
    // A quad is one grid square. For example, sizeX 100, meshNum 4 and cell 16 give cells of 25
    // and quads of 1.5625.
    model->quadSizeX = model->cellSizeX / static_cast<float>(cell);
    model->quadSizeZ = model->cellSizeZ / static_cast<float>(cell);
    model->maxHeight = height;
    auto* root = new HeightFieldNode;
    // The root node is put into the list before BuildHeightFieldNode fills it, starting from cell
    // (0, 0) and spanning meshNum cells.
    model->heightFieldNodes.PushFront(root);
    model->BuildHeightFieldNode(root, 0, 0, meshNum);
    // The transform reset and Update(0) run last, after the nodes exist.
    model->ResetTransform();
    model->Update(0.0f);
}

}  // namespace

// The build's state between its parts: the whole field as one grid (so that
// neighbouring cells share their normals) until its cell meshes are made.
struct HeightFieldBuild::Work {
    // The build owns model until Finish hands it out.
    Model* model = nullptr;
    // cell is the number of quads along one cell side. width is the image side, so the grid is
    // width x width vertices.
    int32_t meshNum = 0, cell = 0, width = 0;
    float sizeX = 0, sizeZ = 0, height = 0;
    ProgressCallback progress = nullptr;
    std::vector<WorkVertex> grid;
    // The indices are 32-bit because the whole grid can exceed 65536 vertices. They are freed once
    // the normals are summed.
    std::vector<uint32_t> gridIndices;
    // Sums the memory of the cell meshes for the final log line.
    double bytes = 0;
    // partsDone counts the Continue calls that did work. The first kNormalParts of them sum
    // normals.
    int partsDone = 0;
    // Set after the last cell band or after a failed check. It stops Continue and spares the model
    // from the destructor.
    bool finished = false;
};

namespace {

// With kParts = 8, four parts sum normals and four parts build cell meshes.
constexpr int kNormalParts = HeightFieldBuild::kParts / 2;

// Part `part` of an even split of `count` things into `parts`: [first, end).
std::pair<size_t, size_t> Band(size_t count, int part, int parts) {
    // Integer division spreads any remainder. For example, 10 things in 4 parts give [0,2), [2,5),
    // [5,7), [7,10). When count < parts, some bands are empty.
    return {count * part / parts, count * (part + 1) / parts};
}

// The image's checks; false after logging the error.
bool HeightImageFits(const HeightImage& image, int32_t cell, Model* model, uint32_t* nameCounter) {
    const int32_t W = image.width;
    if (W != image.height) {
        LogGraphics("ERROR : 画像サイズが正方形では有りません\n");
        return false;
    }
    // The side must be meshNum * cell + 1. For example, width 65 with meshNum 4 gives cell 16, and
    // 65 % 16 = 1. cell < 1 catches meshNum 0 and a meshNum larger than the side.
    if (cell < 1 || W % cell != 1) {
        LogGraphics("ERROR : 画像サイズが不正です\n    << 画像サイズ = (mesh_num * １メッシュの１列の頂点数) + 1 >>\n");
        return false;
    }
    // The root frame's name is the base that the cell meshes' names extend.
    AddRootFrame(model, "HightField_%02u", nameCounter);
    if (image.format != gpu::D3DFMT_A8R8G8B8) {
        LogGraphics("ERROR : FORMAT_WIDEUSE を指定して作成されたサーフェイスではありません\n");
        return false;
    }
    if (!image.bits) {
        LogGraphics("ERROR : サーフェイスロックに失敗\n");
        return false;
    }
    // One cell mesh holds (cell + 1)^2 vertices. For example, cell 255 gives 65536, which is
    // refused.
    const int32_t cellVertices = (cell + 1) * (cell + 1);
    if (cellVertices > 65535) {
        LogGraphics("ERROR : Vertex Overflow!!! [%u]\n", static_cast<uint32_t>(cellVertices));
        return false;
    }
    return true;
}

// The grid's vertices from the red bytes, facing up until the normals are summed.
std::vector<WorkVertex> HeightGrid(const HeightImage& image, float sizeX, float sizeZ, float height, int32_t repeat) {
    const int32_t W = image.width, H = image.height;
    std::vector<WorkVertex> grid(static_cast<size_t>(W) * H, WorkVertex{});
    for (int32_t j = 0; j < H; ++j) {
        // Rows start pitch bytes apart, which can be more than 4 * width.
        const uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(j) * image.pitch;
        for (int32_t i = 0; i < W; ++i) {
            const float fi = static_cast<float>(i) / static_cast<float>(W - 1);
            const float fj = static_cast<float>(j) / static_cast<float>(H - 1);
            // In memory an A8R8G8B8 pixel is stored as B, G, R, A, so byte 2 is red. A value of
            // 255 gives height and 0 gives 0.
            const float y = static_cast<float>(row[4 * i + 2]) * height / 255.0f;
            const float up[3] = {0, 1, 0};
            // Positions span -size/2 to size/2 on x and z. Texture coordinates run from 0 to
            // repeat across the whole field, so the texture continues across cell borders.
            SetWorkVertex(&grid[static_cast<size_t>(j * W + i)], sizeX * static_cast<float>(i) / (W - 1) - sizeX / 2, y,
                          sizeZ * static_cast<float>(j) / (H - 1) - sizeZ / 2, up, fi * repeat, fj * repeat);
        }
    }
    return grid;
}

// The cell mesh (cx, cz), its vertices copied from the grid.
void AddCellMesh(HeightFieldBuild::Work& w, int32_t cx, int32_t cz) {
    const int32_t cell = w.cell;
    char name[300];
    // Cell names extend the root frame's name with the cell's column and row.
    std::snprintf(name, sizeof name, "%s_%d_%d", w.model->rootFrame->GetName(), cx, cz);
    Mesh* mesh = AddMesh(w.model, name, (cell + 1) * (cell + 1), cell * cell * 6);
    for (int32_t r = 0; r <= cell; ++r) {
        for (int32_t c = 0; c <= cell; ++c) {
            // Cell (cx, cz) starts at grid column cx * cell and grid row cz * cell. Neighbouring
            // cells copy the same border vertices; with cell 16, cell 1 starts at column 16, which
            // is the last column of cell 0.
            mesh->vertices[static_cast<size_t>(r * (cell + 1) + c)] =
                w.grid[static_cast<size_t>((cz * cell + r) * w.width + cx * cell + c)];
        }
    }
    FillGridIndices(mesh->indices.data(), cell + 1, cell, cell);
    // Buffers are created for each cell as soon as it is filled.
    mesh->CreateBuffers(w.progress);
    LogGraphics("\tMesh { No.%02d, Vertex %d, Index %d, (%8.3lf,%8.3lf,%8.3lf)-(%8.3lf,%8.3lf,%8.3lf), "
                "%.3lfKB}\n", cz * w.meshNum + cx, mesh->vertexCount, mesh->indexCount, mesh->boxMin.x,
                mesh->boxMin.y, mesh->boxMin.z, mesh->boxMax.x, mesh->boxMax.y, mesh->boxMax.z,
                mesh->GetMemorySize() / 1024.0);
    // The running total feeds the "ByteUse" line written at the end.
    w.bytes += mesh->GetMemorySize();
}

// The triangles of one band summed into the normals, in the order of the
// whole sum; the last band normalises them.
void SumNormalBand(HeightFieldBuild::Work& w, int part) {
    // Only the first band zeroes the normals, so the bands must run in order 0 to kNormalParts -
    // 1, as Continue runs them.
    if (part == 0) {
        for (WorkVertex& v : w.grid) v.normal[0] = v.normal[1] = v.normal[2] = 0.0f;
    }
    // The bands split triangles, not indices: there are gridIndices.size() / 3 triangles.
    const auto [first, end] = Band(w.gridIndices.size() / 3, part, kNormalParts);
    for (size_t t = first; t < end; ++t) {
        AddAngleWeightedFaceNormal(w.grid, w.gridIndices[3 * t], w.gridIndices[3 * t + 1], w.gridIndices[3 * t + 2]);
    }
    // Only the last band normalises the normals, copies them into morphNormal and frees the
    // indices.
    if (part + 1 < kNormalParts) return;
    NormalizeVertexNormals(w.grid);
    for (WorkVertex& v : w.grid) std::copy_n(v.normal, 3, v.morphNormal);
    // Assigning an empty vector releases the index memory, which the cell parts do not use.
    w.gridIndices = {};
    ReportProgress(w.progress);
}

// The cell meshes of one band of rows; the last band finishes the model.
void AddCellBand(HeightFieldBuild::Work& w, int part) {
    // The remaining parts split the rows of cells. With meshNum 2 and four parts, the bands are
    // [0,0), [0,1), [1,1), [1,2), so some parts make no mesh.
    const auto [first, end] = Band(static_cast<size_t>(w.meshNum), part, HeightFieldBuild::kParts - kNormalParts);
    for (auto cz = static_cast<int32_t>(first); cz < static_cast<int32_t>(end); ++cz) {
        for (int32_t cx = 0; cx < w.meshNum; ++cx) AddCellMesh(w, cx, cz);
        // Progress is reported once per row of cells.
        ReportProgress(w.progress);
    }
    // end reaches meshNum only in the last band, so only that band finishes the model.
    if (end < static_cast<size_t>(w.meshNum)) return;
    // The grid is freed once every cell has copied its vertices.
    w.grid = {};
    w.model->cellFlags.assign(static_cast<size_t>(w.meshNum) * w.meshNum, 0);
    // The total counts each cell flag as 4 bytes.
    LogGraphics("} %.3lfM ByteUse / Complete!\n", (w.bytes + w.model->cellFlags.size() * 4.0) / (1024.0 * 1024.0));
    FinishHeightField(w.model, w.meshNum, w.cell, w.sizeX, w.sizeZ, w.height);
    w.finished = true;
}

// The view of a Surface made for wide use, locked while this lives when it is
// A8R8G8B8.
class LockedHeights {
public:
    explicit LockedHeights(Surface* image) : image_(image) {
        if (!image) return;
        view.width = image->GetWidth();
        view.height = image->GetHeight();
        view.format = image->GetFormat();
        void* bits = nullptr;
        int pitch = 0;
        // Only an A8R8G8B8 surface is locked. For any other format bits stay null, and
        // HeightImageFits reports the format error first.
        locked_ = view.format == gpu::D3DFMT_A8R8G8B8 && image->Lock(&bits, &pitch);
        view.bits = locked_ ? static_cast<const uint8_t*>(bits) : nullptr;
        view.pitch = pitch;
    }
    LockedHeights(const LockedHeights&) = delete;
    LockedHeights& operator=(const LockedHeights&) = delete;
    // Unlocks only a surface this object locked.
    ~LockedHeights() {
        if (locked_) image_->Unlock();
    }

    HeightImage view;

private:
    Surface* image_;
    bool locked_ = false;
};

}  // namespace

HeightFieldBuild::HeightFieldBuild(const HeightImage& image, int32_t meshNum, float sizeX, float sizeZ, float height,
                                   int32_t repeat, ProgressCallback progress)
    : work_(std::make_unique<Work>()) {
    Work& w = *work_;
    w.model = NewModel();
    w.meshNum = meshNum;
    // meshNum 0 gives cell 0 here, which HeightImageFits refuses.
    w.cell = meshNum > 0 ? image.width / meshNum : 0;
    w.width = image.width;
    w.sizeX = sizeX;
    w.sizeZ = sizeZ;
    w.height = height;
    w.progress = progress;
    LogGraphics("MeshNum [%d x %d = %d] / CellSize [%d x %d] {\n", meshNum, meshNum, meshNum * meshNum, w.cell, w.cell);
    // On a failed check the model still gets zeroed cell flags. finished stops Continue, so Finish
    // returns the model with its frame only or with nothing.
    if (!HeightImageFits(image, w.cell, w.model, &heightFieldNameCounter)) {
        w.model->cellFlags.assign(meshNum > 0 ? static_cast<size_t>(meshNum) * meshNum : 0, 0);
        w.finished = true;
        return;
    }
    ReportProgress(progress);
    w.grid = HeightGrid(image, sizeX, sizeZ, height, repeat);
    // The grid has (width - 1) * (height - 1) quads of six indices. For example, 65 x 65 gives
    // 24576.
    w.gridIndices.resize(static_cast<size_t>(image.width - 1) * (image.height - 1) * 6);
    FillGridIndices(w.gridIndices.data(), image.width, image.width - 1, image.height - 1);
}

// The lock ends with the full expression, after the heights are read.
HeightFieldBuild::HeightFieldBuild(Surface* image, int32_t meshNum, float sizeX, float sizeZ, float height,
                                   int32_t repeat, ProgressCallback progress)
    : HeightFieldBuild(LockedHeights(image).view, meshNum, sizeX, sizeZ, height, repeat, progress) {}

HeightFieldBuild::~HeightFieldBuild() {
    // A model is released only while its build is unfinished. Finish leaves work_->model null.
    if (work_ && work_->model && !work_->finished) work_->model->Release();
}

bool HeightFieldBuild::Continue() {
    Work& w = *work_;
    if (w.finished) return false;
    // The part number is taken before the increment. Parts below kNormalParts sum normals and the
    // rest build cell bands, so the eighth call of a valid build finishes it and returns false.
    const int part = w.partsDone++;
    if (part < kNormalParts) SumNormalBand(w, part);
    else AddCellBand(w, part - kNormalParts);
    return !w.finished;
}

Model* HeightFieldBuild::Finish() {
    while (Continue()) {
    }
    // std::exchange hands out the model and leaves null behind, so the destructor releases nothing
    // and a second Finish returns null.
    return std::exchange(work_->model, nullptr);
}

Model* CreateHeightFieldModel(const HeightImage& image, int32_t meshNum, float sizeX, float sizeZ, float height,
                              int32_t repeat, ProgressCallback progress) {
    // The temporary build runs every part at once. The model is the same as from repeated Continue
    // calls.
    return HeightFieldBuild(image, meshNum, sizeX, sizeZ, height, repeat, progress).Finish();
}

Model* CreateHeightFieldModel(Surface* image, int32_t meshNum, float sizeX, float sizeZ, float height,
                              int32_t repeat, ProgressCallback progress) {
    return HeightFieldBuild(image, meshNum, sizeX, sizeZ, height, repeat, progress).Finish();
}
