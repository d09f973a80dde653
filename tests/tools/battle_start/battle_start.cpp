// Plays one battle start of a game program as a player sees it, for the
// measurements of scripts/battle-start.sh:
//
//     battle_start GAME_PROGRAM STAGE TRACE SCREEN
//
// runs GAME_PROGRAM (any build that writes the frame trace) in a fresh
// folder with the data set the build writes and a save that opens stage 8,
// on an X server of its own whose screen is SCREEN ("1920x1080": the game's
// default settings fill it with the picture, as they fill a player's
// desktop), plays from the title through the select screen (stage STAGE:
// 1..5 or 8) and the versus screen into the battle, and once TRACE, its
// frame trace (engine/core/frame_trace.h), holds four seconds of battle
// prints the game's resident size (VmRSS and RssAnon of its /proc status,
// in MB) and its peak (VmHWM) and ends the game as a player does. The
// renderer's settings (Mesa's shader cache) come from the environment.
// Status 0 when the trace is complete and the game ended with status 0, 1
// with the reason on standard error otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <signal.h>
#include <sys/types.h>

#include "game/flow/run_state.h"
#include "tests/support/data_set.h"
#include "tests/support/game_program.h"

namespace {

// "VmRSS:", "RssAnon:" and "VmHWM:" of the process's status, in MB.
void PrintResidentSize(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    double kilobytes = 0.0, resident = 0.0, anonymous = 0.0, peak = 0.0;
    while (status >> field) {
        if (field == "VmRSS:" && status >> kilobytes) resident = kilobytes / 1024.0;
        if (field == "RssAnon:" && status >> kilobytes) anonymous = kilobytes / 1024.0;
        if (field == "VmHWM:" && status >> kilobytes) peak = kilobytes / 1024.0;
    }
    std::printf("resident_mb %.1f anonymous_mb %.1f peak_mb %.1f\n", resident, anonymous, peak);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (argc != 5) {
        std::fprintf(stderr, "usage: battle_start GAME_PROGRAM STAGE TRACE SCREEN\n");
        return 2;
    }
    const std::string trace = std::filesystem::absolute(argv[3]).string();
    const int stage = std::atoi(argv[2]);
    test::TempDir folder;
    const std::string program = folder.file("game");
    std::error_code error;
    std::filesystem::copy_file(argv[1], program, error);
    if (error || !test::LinkDataSet(folder.path())) {
        std::fprintf(stderr, "battle_start: cannot set up %s with the data set\n", argv[1]);
        return 1;
    }
    std::ofstream(folder.file("system.dat"), std::ios::binary) << test::SystemDataWithStageEight();
    if (!test::XSession::Available(false)) {
        std::fprintf(stderr, "battle_start: Xvfb or the XTest library is missing\n");
        return 1;
    }
    test::XSession session(folder.path().string(), false, argv[4]);
    if (!session.fault().empty()) {
        std::fprintf(stderr, "battle_start: %s\n", session.fault().c_str());
        return 1;
    }
    test::ChildProcess game({program},
                            {"DISPLAY=" + session.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                             "XDG_RUNTIME_DIR=" + folder.path().string(), "AERIAL_FRAME_TRACE=" + trace},
                            folder.file("game.txt"));
    const std::string fault = test::PlayIntoVersus(session, program, game, stage);
    const bool traced = fault.empty() && test::WaitForGame(program, game, [&] {
        return test::SceneTimeUs(test::ReadFrameTrace(trace), SCENE_BATTLE) >= 4'000'000;
    });
    if (!traced) {
        std::fprintf(stderr, "battle_start: %s\n%s", fault.empty() ? "no battle in the trace" : fault.c_str(),
                     test::ReadTextFile(folder.file("game.txt")).c_str());
        return 1;
    }
    PrintResidentSize(game.pid());
    // SIGTERM, which the game takes as a quit as it takes Escape or the close
    // box: on the way out the renderer writes the shaders it compiled into
    // its cache, as it does for a player.
    int status = 0;
    kill(game.pid(), SIGTERM);
    if (!game.WaitForExit(60s, &status) || status != 0) {
        std::fprintf(stderr, "battle_start: the game did not end with status 0 on SIGTERM\n");
        return 1;
    }
    return 0;
}
