#pragma once
// The battle's final input words of a frame: the network exchange's words, or
// the replay's, recorded or played back, with the start countdown's and the
// battle's end masks, and both sides' ButtonStates from them.
#include <cstdint>

#include "game/flow/input_words.h"

// What SyncPlayerInput reads of the battle for the frame.
struct SyncFrame {
    int32_t battleFrame;
    int32_t startCountdown;
    bool networkMatch;  // gameMode is MODE_VS_NETWORK
    bool battlePaused;
    bool battleOver;
    bool replayPlayback;
};

// The parts of one side's PlayerRecord and replay list that SyncPlayerInput uses.
struct SyncPlayerRecord {
    InputWord netInput;    // the side's last local sample
    InputWord* padInput;   // the live pad word
    int32_t* buttons;      // the ButtonStates of the live pad word
};

// Above 100 of the start countdown no input passes; below it only the arrows
// and V.
void ApplyCountdownMask(int32_t startCountdown, InputWord* word);

// The final word of one side for the frame, called for side 0 and then side 1
// (also on paused frames): the network exchange, then recording or playback
// (unpaused frames only), the start-countdown and battle-over masks, and both
// ButtonStates.
void SyncPlayerInput(int side, const SyncFrame& frame, SyncPlayerRecord& record);
