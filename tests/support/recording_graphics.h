#pragma once
// A graphics host that records what the engine's device layer asks of the
// application core, and the installation of it with a recording Direct3D
// (recording_device.h) for the engine's device functions.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics_host.h"
#include "tests/support/recording_device.h"

namespace test {

// A graphics host with settable screen settings that records the calls.
class FakeGraphicsHost : public GraphicsHost {
public:
    void* window = nullptr;
    int width = 640, height = 480;
    bool windowed = true, paintDriven = false, threadMode = false;
    int fallBacks = 0, presentedFrames = 0, primitives = 0, exitRequests = 0;
    std::vector<std::string> errorBoxes;  // "caption: text"
    std::vector<uint32_t> sleeps;

    void* Window() override { return window; }
    void ScreenSize(int* w, int* h) override { *w = width; *h = height; }
    bool Windowed() override { return windowed; }
    bool PaintDriven() override { return paintDriven; }
    bool ThreadMode() override { return threadMode; }
    void FallBackToWindow() override { ++fallBacks; windowed = true; }
    void AddPresentedFrames(int n) override { presentedFrames += n; }
    void AddPrimitiveCount(int n) override { primitives += n; }
    void RequestExit() override { ++exitRequests; }
    void ShowErrorBox(const char* caption, const char* text) override {
        errorBoxes.push_back(std::string(caption) + ": " + text);
    }
    void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
};

// Installs a fake host and a recording Direct3D for the engine's device
// functions, and undoes both (and shuts the device down) at the end.
class RecordingGraphics {
public:
    RecordingGraphics();
    ~RecordingGraphics();
    RecordingGraphics(const RecordingGraphics&) = delete;
    RecordingGraphics& operator=(const RecordingGraphics&) = delete;

    // The Direct3D object the next InitializeDirectXGraphics gets (owned by
    // the engine once taken).
    RecordingDirect3D* d3d() { return d3d_; }
    RecordingDevice* device() { return d3d_->device; }
    FakeGraphicsHost host;

private:
    RecordingDirect3D* d3d_;
    RecordingDirect3D* outerDirect3D_;  // an enclosing one's, not yet taken
    GraphicsHost* outerHost_;
};

}  // namespace test
