#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/resource.h"
#include "platform/gpu_device.h"

class Model;
class Surface;

// Models built from parameters instead of a model file: each has one root
// frame and meshes of one material each. All return the model, also after a
// parameter error (then without frame or meshes, and the error logged).

Model* CreateBillboardModel(float width, float height, ProgressCallback progress);
// columns and rows count vertices along x and along y (XY) or z (XZ).
Model* CreatePlaneModelXY(float width, float height, int32_t columns, int32_t rows, float repeat,
                          ProgressCallback progress);
Model* CreatePlaneModelXZ(float width, float depth, int32_t columns, int32_t rows, float repeat,
                          ProgressCallback progress);
Model* CreateCubeModel(float sizeX, float sizeY, float sizeZ, ProgressCallback progress);
// rings: vertex rings from pole to pole; segments: divisions around the axis.
Model* CreateSphereModel(float radiusX, float radiusY, float radiusZ, int32_t rings, int32_t segments,
                         ProgressCallback progress);

// The pixels of a height image as a locked surface shows them: rows `pitch`
// bytes apart, top row first; bits null when the lock failed.
struct HeightImage {
    int32_t width = 0, height = 0;
    gpu::D3DFORMAT format = gpu::D3DFMT_UNKNOWN;
    const uint8_t* bits = nullptr;
    int32_t pitch = 0;
};
// A terrain of meshNum x meshNum cell meshes from a square A8R8G8B8 image of
// side meshNum x cell + 1 whose red bytes are the heights (255 = height).
Model* CreateHeightFieldModel(const HeightImage& image, int32_t meshNum, float sizeX, float sizeZ, float height,
                              int32_t repeat, ProgressCallback progress);

// The same from a Surface made for wide use (A8R8G8B8), locked while the
// heights are read.
Model* CreateHeightFieldModel(Surface* image, int32_t meshNum, float sizeX, float sizeZ, float height,
                              int32_t repeat, ProgressCallback progress);

// CreateHeightFieldModel's terrain made a part at a time, so that a load can
// spread its work over frames. Making the build reads the heights (the image
// may go then); each Continue does one of at most kParts parts (bands of the
// normals, then bands of cell meshes); the model is the same, with the same
// log lines and progress reports in the same order.
class HeightFieldBuild {
public:
    static constexpr int kParts = 8;

    HeightFieldBuild(const HeightImage& image, int32_t meshNum, float sizeX, float sizeZ, float height,
                     int32_t repeat, ProgressCallback progress);
    HeightFieldBuild(Surface* image, int32_t meshNum, float sizeX, float sizeZ, float height, int32_t repeat,
                     ProgressCallback progress);
    HeightFieldBuild(const HeightFieldBuild&) = delete;
    HeightFieldBuild& operator=(const HeightFieldBuild&) = delete;
    ~HeightFieldBuild();  // releases a model not yet finished

    // Does the next part; false once the model is finished.
    bool Continue();
    // Does what is left; the model is then the caller's.
    Model* Finish();

    struct Work;  // the state between parts, private to the build's code

private:
    std::unique_ptr<Work> work_;
};

// The generators' name counters back to 0 (model layer start-up).
void ResetPrimitiveNameCounters();
