/*
 * Builds each side's final input word for a battle frame. On the last frame of each send interval
 * it runs the network exchange. On unpaused frames it then records the word to the replay or
 * replaces it from playback. It masks both the synced word and the live pad word for the countdown
 * or battle end, and updates their button states.
 */
#include "game/arena/input_sync.h"

#include "engine/devices/network.h"
#include "game/flow/replay_file.h"
#include "game/net/net_battle.h"

void ApplyCountdownMask(int32_t startCountdown, InputWord* word) {
    if (startCountdown > 100) *word = 0;
    else if (startCountdown > 0) *word &= INPUT_COUNTDOWN_MASK;
}

void SyncPlayerInput(int side, const SyncFrame& frame, SyncPlayerRecord& record) {
    const int32_t interval = static_cast<int32_t>(netSendInterval);
    // With interval 4 the exchange runs on frames 3, 7, 11 and so on, the last frame of each
    // interval.
    if (frame.networkMatch && netConnected && frame.battleFrame % interval == interval - 1) {
        ExchangeNetInput(side, frame.battleFrame, record.netInput);
    }
    InputWord& word = inputWords[side];
    if (!frame.battlePaused) {
        if (frame.replayPlayback) word = PlaybackReplayInput(side, frame.battleFrame);
        else RecordReplayInput(side, word);
    }
    InputWord& pad = *record.padInput;
    if (frame.battleOver) {
        word = 0;
        pad = 0;
    } else {
        ApplyCountdownMask(frame.startCountdown, &word);
        ApplyCountdownMask(frame.startCountdown, &pad);
    }
    UpdateButtonStates(&word, buttonStates[side]);
    UpdateButtonStates(&pad, record.buttons);
}
