/*
 * Manages the two sides' records for a battle: the battle-start reset, per-frame input reading
 * chosen by game mode, and the common timers and gauges. Those are followed by the character's own
 * update through characterCalls and the arena clamp. characterCalls must be filled before any
 * battle, which is checked by invariant. ApplyPlaybackMatch copies a replay's match setup into the
 * records and the mode globals.
 */
#include "game/arena/player_record.h"

#include <cmath>

#include "engine/core/fresh_state.h"
#include "engine/devices/network.h"
#include "game/arena/battle_state.h"
#include "game/arena/input_sync.h"
#include "game/flow/replay_file.h"
#include "game/flow/run_state.h"
#include "game/net/net_exchange.h"
#include "platform/invariant.h"

PlayerRecordGlobals playerRecordGlobals;

void ResetPlayerForBattle(int side) {
    PlayerRecord& p = players[side];
    // Building a zeroed record and copying only the kept fields clears every other field,
    // including the objects list.
    PlayerRecord fresh{};
    fresh.characterId = p.characterId;
    fresh.colour = p.colour;
    fresh.netInput = p.netInput;
    for (int slot = 0; slot < BUTTON_SLOT_COUNT; ++slot) fresh.menuButtons[slot] = p.menuButtons[slot];
    fresh.active = 1;
    // The sides start mirrored 100 units either side of the centre, with the previous position
    // equal to the current one.
    fresh.x = fresh.previousX = side == 0 ? -100.0f : 100.0f;
    fresh.y = fresh.previousY = 0.0f;
    fresh.life = fresh.shownLife = fresh.maxLife = START_LIFE;
    fresh.hitShape[2] = 8.0f;
    fresh.moveFinished = 1;
    fresh.autoAim = 1;
    fresh.comboDamage = -1;
    fresh.comboHits = -1;
    // Assigning the fresh record also gives back the old objects' storage.
    p = std::move(fresh);

    // Character 4 starts with seven satellites at the side's position, their timers staggered 0,
    // 20, ..., 120.
    if (p.characterId == 4) {
        for (int32_t i = 0; i < 7; ++i) {
            PlayerObject satellite{};
            satellite.tag = 100;
            satellite.type = 300;
            satellite.timer = i * 20;
            satellite.position[0] = p.x;
            satellite.position[1] = p.y;
            satellite.speed = 5.0f;
            satellite.slowdown = 0.2f;
            p.objects.push_back(satellite);
        }
    }
    inputWords[side] = 0;
    for (int32_t& state : buttonStates[side]) state = BUTTON_STATE_UP;
}

namespace {

void ReadPadInput(int side) {
    // Here the side reads its own pad, unlike the network path, which always reads pad 0.
    ReadInputWord(side, &inputWords[side]);
    ApplyCountdownMask(startCountdown, &inputWords[side]);
}

// Network play: the local side samples pad 0 (whichever side it plays) every
// netSendInterval frames; the exchange keeps it for resends and sends it.
void SampleNetworkInput(int side) {
    // Only the local side samples, and an interval of 0 turns sampling off.
    if (side != netLocalSide || netSendInterval == 0) return;
    // Samples fall on multiples of the interval, for example frames 0, 4, 8 for interval 4.
    if (static_cast<uint32_t>(battleFrame) % netSendInterval != 0) return;
    PlayerRecord& p = players[side];
    ReadInputWord(0, &p.netInput);
    ApplyCountdownMask(startCountdown, &p.netInput);
    SendInputSample(battleFrame, p.netInput);
}

}  // namespace

void ReadPlayerInput(int side) {
    switch (gameMode) {
    case MODE_VS_NETWORK:
        SampleNetworkInput(side);
        return;
    case MODE_PRACTICE:
    case MODE_1P_VS_CPU:
    case MODE_ARCADE:
        if (side == 0) {
            ReadPadInput(0);
        } else if (battlePaused == 1) {
            inputWords[1] = 0;
        } else {
            // The practice dummy stands still, but its computer routine still
            // runs so that it draws the same random numbers.
            INVARIANT(characterCalls.cpuInput, "InitCharacterParams fills characterCalls before any battle");
            characterCalls.cpuInput(&inputWords[1], 1);
            if (gameMode == MODE_PRACTICE) inputWords[1] = 0;
        }
        return;
    default:  // two players on one machine
        ReadPadInput(side);
        return;
    }
}

void ClampToArena(float* x, float* y) {
    const double dx = *x, dy = *y;
    // Comparing squared distances avoids a square root; a point on or inside the radius is left as
    // it is.
    if (dx * dx + dy * dy <= static_cast<double>(ARENA_RADIUS) * ARENA_RADIUS) return;
    // Otherwise the point moves to the rim along its own direction; for example, (500, 0) becomes
    // (375, 0).
    const double a = std::atan2(dy, dx);
    *x = static_cast<float>(ARENA_RADIUS * std::cos(a));
    *y = static_cast<float>(ARENA_RADIUS * std::sin(a));
}

void UpdatePlayer(int side) {
    PlayerRecord& p = players[side];
    if (!p.active) return;
    // The counter wraps from 10001 back to 1, which keeps it in 1..10000.
    if (++p.counter > 10000) p.counter -= 10000;
    if (p.state != PLAYER_KNOCKED_BACK) {
        // The boost gauge drains 0.01 per frame except during knock-back and is floored at 0; its
        // 3.0 cap is applied only after the character update.
        p.boostGauge -= 0.01;
        if (p.boostGauge < 0.0f) p.boostGauge = 0.0f;
    }
    // The shown life falls 4 per frame toward the real life and jumps up at once whenever the real
    // life is higher.
    if (p.shownLife > p.life) p.shownLife -= 4;
    if (p.shownLife < p.life) p.shownLife = p.life;
    if (gameMode == MODE_PRACTICE && p.state != PLAYER_KNOCKED_BACK) {
        if (p.life < p.maxLife) {
            // In practice mode, life refills 10 per frame up to the maximum while the side is not
            // knocked back.
            p.life += 10;
            if (p.life > p.maxLife) p.life = p.maxLife;
        }
        if (p.shownLife < p.life) p.shownLife = p.life;
    }
    // comboTimer falls 2 per frame and stops once it is at or below -100.
    if (p.comboTimer > -100) p.comboTimer -= 2;
    // The invulnerability timer counts toward 0 from either sign.
    if (p.invulnerableTimer > 0) --p.invulnerableTimer;
    else if (p.invulnerableTimer < 0) ++p.invulnerableTimer;
    if (gameMode == MODE_PRACTICE && p.hyperGauge < 3.0f) p.hyperGauge += 0.05;
    // On hard difficulty, side 1 gains hyper gauge every frame, twice as fast at 2000 life or
    // less.
    if (difficulty == DIFFICULTY_HARD && side == 1) {
        p.hyperGauge += 0.001;
        if (p.life < 2001) p.hyperGauge += 0.001;
    }

    INVARIANT(characterCalls.update, "InitCharacterParams fills characterCalls before any battle");
    characterCalls.update(side);
    // The clamp runs after the character update, so wherever the character's move puts the side,
    // it stays inside the arena.
    ClampToArena(&p.x, &p.y);
    if (p.boostGauge > 3.0f) p.boostGauge = 3.0f;
}

void ResetPlayerRecordState() { MakeFresh(playerRecordGlobals); }

void ApplyPlaybackMatch() {
    // Only the match setup is copied here; ResetPlayerForBattle later keeps these character ids
    // and colours.
    const ReplayMatch match = GetPlaybackMatch();
    players[0].characterId = match.p1CharacterId;
    players[1].characterId = match.p2CharacterId;
    players[0].colour = match.p1Colour;
    players[1].colour = match.p2Colour;
    stageNumber = match.stageNumber;
    gameMode = match.gameMode;
    difficulty = match.difficulty;
}
