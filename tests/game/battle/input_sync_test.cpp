// The battle's final words of a frame: recording, playback, the start
// countdown's and the battle's end masks, and the ButtonStates that follow.
#include "game/arena/input_sync.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/devices/network.h"
#include "game/flow/input_words.h"
#include "game/flow/replay_file.h"

namespace {

// Each case sets side 1's word, the pad's word and the replay list, runs SyncPlayerInput once, and
// checks the final words, the list and the ButtonStates built from them.
TEST(SyncPlayerInput, RecordsPlaysBackAndMasksOneSide) {
    const struct {
        const char* name;
        SyncFrame frame;
        InputWord word, pad;
        std::vector<uint16_t> list;
        InputWord expectedWord, expectedPad;
        std::vector<uint16_t> expectedList;
    } cases[] = {
        {"recorded before the masks", {5, 150, false, false, false, false}, 0x7FF, 0x7FF, {1, 2}, 0, 0, {1, 2, 0x7FF}},
        {"arrows and V late in the countdown", {5, 100, false, false, false, false}, 0x7FF, 0x431, {}, 0x4F, 0x01, {0x7FF}},
        {"free after the countdown", {5, 0, false, false, false, false}, 0x7FF, 0x431, {}, 0x7FF, 0x431, {0x7FF}},
        {"nothing once the battle is over", {5, 0, false, false, true, false}, 0x7FF, 0x431, {}, 0, 0, {0x7FF}},
        {"playback takes the stored word", {1, 0, false, false, false, true}, 0x3, 0x0, {9, 0x30, 7}, 0x30, 0, {9, 0x30, 7}},
        {"playback past the end gives 0", {3, 0, false, false, false, true}, 0x3, 0x0, {9, 0x30, 7}, 0, 0, {9, 0x30, 7}},
        {"paused: neither recorded nor played", {1, 0, false, true, false, true}, 0x3, 0x0, {9, 0x30}, 0x3, 0, {9, 0x30}},
        {"paused while recording", {1, 0, false, true, false, false}, 0x3, 0x0, {9}, 0x3, 0, {9}},
        {"no exchange while disconnected", {1, 0, true, false, false, false}, 0x3, 0x0, {}, 0x3, 0, {0x3}},
    };
    netSendInterval = 2;
    for (const auto& c : cases) {
        // Cleared in every case, so no case runs with a connection that an earlier case left.
        netConnected = 0;
        inputWords[1] = c.word;
        // Set to UP first, so the check below sees the state this call leaves and not one from the
        // previous case.
        buttonStates[1][BUTTON_RIGHT] = BUTTON_STATE_UP;
        InputWord pad = c.pad;
        ButtonStates padButtons = {};
        replayInputs[1] = c.list;
        // The pad's word goes in by pointer, so `pad` holds its final value after the call.
        SyncPlayerRecord record{0x5555, &pad, padButtons};
        SyncPlayerInput(1, c.frame, record);
        EXPECT_EQ(inputWords[1], c.expectedWord) << c.name;
        EXPECT_EQ(pad, c.expectedPad) << c.name;
        // Recording appends the word as it was read, before any mask. In the first case the list
        // gains 0x7FF while the final word is 0. In the second, 0x7FF & 0x4F gives 0x4F, and the
        // pad's 0x431 & 0x4F gives 0x01.
        EXPECT_EQ(replayInputs[1], c.expectedList) << c.name;
        // Both ButtonStates follow the final words.
        EXPECT_EQ(buttonStates[1][BUTTON_RIGHT] == BUTTON_STATE_PRESSED, (c.expectedWord & INPUT_RIGHT) != 0) << c.name;
        EXPECT_EQ(padButtons[BUTTON_UP] == BUTTON_STATE_PRESSED, (c.expectedPad & INPUT_UP) != 0) << c.name;
    }
}

}  // namespace
