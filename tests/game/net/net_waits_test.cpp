// Every wait of the network exchange inside a frame (the select screen's
// word, the battle's start handshake, a battle sample, the battle's end)
// shows the last picture again at least every NET_WAIT_SLICE_MS, however it
// cuts its waiting into reads: the program's wait hook, as the engine
// installs it, presents again once a frame's time has passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "tests/game/net/net_fixture.h"

namespace {

using namespace nettest;

class NetWaitPictures : public NetSelectFixture {
protected:
    void SetUp() override {
        NetSelectFixture::SetUp();
        pictureTimes.clear();
        network = &net();
        SetNetWaitHook([] {
            if (PictureDueAgain()) pictureTimes.push_back(network->nowMs);
        });
    }
    void TearDown() override {
        SetNetWaitHook(nullptr);
        NetSelectFixture::TearDown();
    }

    // The longest stretch without a picture from the frame drawn before
    // `wait` to its end; the wait must last a second at least.
    uint64_t LongestDarkStretch(const std::function<void()>& wait) {
        pictureTimes.clear();
        const uint64_t start = net().nowMs;
        AddPresentedFrames(1);
        wait();
        const uint64_t end = net().nowMs;
        EXPECT_GE(end - start, 1000u) << "the wait must be a long one";
        uint64_t longest = 0, last = start;
        for (const uint64_t t : pictureTimes) {
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, end - last);
    }

    static inline std::vector<uint64_t> pictureTimes;
    static inline test::FakeNetwork* network = nullptr;
};

// The scene loop's pump between the handshake's and the end's reads takes a
// frame's time, as the frame limiter does.
bool PumpAFrame() {
    platform::Sleep(16);
    return true;
}

TEST_F(NetWaitPictures, EveryWaitForThePeerShowsItsLastPictureAgainWithinASlice) {
    struct Case {
        const char* name;
        std::function<void(NetWaitPictures&)> wait;
    };
    const Case cases[] = {
        {"the select screen's word from a silent peer", [](NetWaitPictures&) { ReceiveSelectInput(); }},
        {"the start handshake with a peer stopped before its battle",
         [](NetWaitPictures&) { RunStartHandshake(PumpAFrame); }},
        {"a battle sample that never comes",
         [](NetWaitPictures& t) {
             t.RunFrame(0);
             t.RunFrame(1);
         }},
        {"the battle's end with a quiet peer",
         [](NetWaitPictures&) {
             SendInputSample(0, LocalWord(0));
             AnswerResendRequestsUntilSilent(PumpAFrame);
         }},
        {"the battle's end with a peer that keeps asking",
         [](NetWaitPictures& t) {
             SendInputSample(0, LocalWord(0));
             for (uint64_t at = 100; at < 20000; at += 100) t.Deliver({NT_COMMAND_WRECK, 0, 0}, at);
             AnswerResendRequestsUntilSilent(PumpAFrame);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0);
        EXPECT_LE(LongestDarkStretch([&] { c.wait(*this); }), NET_WAIT_SLICE_MS);
        Reset();
    }
}

// A wait inside a frame that ends within a frame's time (a sound peer's word
// that is nearly there) presents nothing again: the frame's own picture
// comes soon enough.
TEST_F(NetWaitPictures, AShortWaitPresentsNothingAgain) {
    Open(0, 0);
    DeliverSample(0, 10);
    RunFrame(0);
    AddPresentedFrames(1);
    RunFrame(1);
    EXPECT_EQ(inputWords[1], PeerWord(0));
    EXPECT_TRUE(pictureTimes.empty());
    EXPECT_EQ(frameTimingGlobals.picturesAgain, 0);
}

}  // namespace
