#include "tests/support/recording_graphics.h"

#include "engine/graphics/device.h"

namespace test {

using namespace gpu;

namespace {

RecordingDirect3D* pendingDirect3D = nullptr;

Direct3D* TakePending(void*) {
    Direct3D* d3d = pendingDirect3D;
    pendingDirect3D = nullptr;
    return d3d;
}

}  // namespace

// One may be made inside another's lifetime (a test's own next to its
// fixture's): it puts back what the outer one had installed.
RecordingGraphics::RecordingGraphics()
    : d3d_(new RecordingDirect3D), outerDirect3D_(pendingDirect3D), outerHost_(&GetGraphicsHost()) {
    pendingDirect3D = d3d_;
    d3d_->AddRef();  // kept alive for inspection after the engine releases it
    SetDirect3DProvider(TakePending);
    SetGraphicsHost(&host);
}

RecordingGraphics::~RecordingGraphics() {
    DestroyDirectXGraphics();
    if (pendingDirect3D == d3d_) {
        pendingDirect3D = nullptr;
        d3d_->Release();
    }
    d3d_->Release();
    pendingDirect3D = outerDirect3D_;
    SetDirect3DProvider(outerDirect3D_ ? TakePending : nullptr);
    SetGraphicsHost(outerHost_);
}

}  // namespace test
