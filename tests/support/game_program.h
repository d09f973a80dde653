#pragma once
// The real game program in a fresh copy of its folder with the generated
// data set beside it (data_set.h), started on a test's own X server.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/devices/network.h"
#include "game/arena/battle_state.h"
#include "game/flow/run_state.h"
#include "game/screens/title_menu.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_screen.h"
#include "tests/support/x_session.h"

namespace test {

// Where a program test reads one of the running game's int32_t globals: the
// symbol of the variable (or of the module's state struct) and the value's
// offset in it.
struct GameGlobal {
    const char* symbol;
    size_t offset = 0;
};
inline const GameGlobal kSceneNumber{"runGlobals", offsetof(RunGlobals, sceneNumber)};
inline const GameGlobal kTitleCursor{"runGlobals",
                                     offsetof(RunGlobals, titleOpening) + offsetof(TitleOpening, titleCursor)};
inline const GameGlobal kTitleState{"titleMenuGlobals", offsetof(TitleMenuGlobals, titleState)};
inline const GameGlobal kPresentedFrames{"frameTimingGlobals", offsetof(FrameTimingGlobals, presentedFrames)};
// One field of a module's state struct whose layout offsetof does not
// serve (it holds library types): the offset is taken from this program's
// own copy of the same struct.
template <typename Globals, typename Field>
GameGlobal FieldOf(const char* symbol, const Globals& globals, const Field& field) {
    const auto at = [](const auto& object) { return reinterpret_cast<const char*>(&object); };
    return {symbol, static_cast<size_t>(at(field) - at(globals))};
}
inline const GameGlobal kNetConnected = FieldOf("networkGlobals", networkGlobals, netConnected);
// The pictures presented again since the last frame drawn: above 0 only
// while the game waits inside a frame (for its network peer).
inline const GameGlobal kPicturesAgain{"frameTimingGlobals", offsetof(FrameTimingGlobals, picturesAgain)};
inline const GameGlobal kBattleFrame{"battleGlobals", offsetof(BattleGlobals, battleFrame)};

// The frames the game has run since its start: its own clock.
inline const GameGlobal kFramesRun{"frameTimingGlobals", offsetof(FrameTimingGlobals, framesRun)};

// How many frames one step of a program test may take the game: two minutes
// of its own time at 60 frames a second, many times what any step needs. A
// game that runs on this long without reaching the step's state has gone
// wrong, however loaded the machine: a loaded machine runs the same frames,
// later.
inline constexpr int kStepFrames = 7200;

// "status N", "signal N", ... of a wait status.
std::string DescribeExit(int status);

// The value of one of the int32_t globals of `game`, a run of the program
// file `program`, read from its memory at the address the file's symbol
// table gives. Empty when it cannot be read.
std::optional<int32_t> ReadGameGlobal(const std::string& program, const ChildProcess& game, const GameGlobal& global);
// Waits until `done` holds, polling, for as long as the game moves on: it
// fails, saying why, when the game ended, ran no frame for kHangWatch (a
// hang: its waits inside a frame and its boxes end long before) or ran
// kStepFrames frames without `done`. A slow game is waited for however slow.
testing::AssertionResult WaitForGame(const std::string& program, ChildProcess& game,
                                     const std::function<bool()>& done);
// Holds the key down until `done` holds, so that the game sees exactly one
// press however slow its frames are, and returns once it has seen the
// release; fails as WaitForGame.
testing::AssertionResult HoldKeyUntil(XSession& session, const std::string& program, ChildProcess& game,
                                      unsigned long keysym, const std::function<bool()>& done);
// One press of the key that the game sees: held until it has run a frame
// begun after the press (or until `done` holds), released as HoldKeyUntil
// releases.
testing::AssertionResult PressKeyOnce(XSession& session, const std::string& program, ChildProcess& game,
                                      unsigned long keysym, const std::function<bool()>& done);
// From the start to the title's versus menu: the title reached, Z ends its
// intro, the cursor goes down to versus and Z opens the menu, a press each.
testing::AssertionResult ChooseVersusMenu(XSession& session, const std::string& program, ChildProcess& game);

// One line of the game's frame trace (engine/core/frame_trace.h).
struct TracedFrame {
    int64_t frame = 0, scene = 0;
    int64_t intervalUs = 0, mainCpuUs = 0, processCpuUs = 0;
    int64_t mainMinorFaults = 0, processMinorFaults = 0;
};
// The frames of a trace file whose first line names the columns as the game
// writes them; a line cut short by a write still under way ends the list.
// Empty when the file is missing or its first line differs.
std::vector<TracedFrame> ReadFrameTrace(const std::string& path);
// The wall time (us) of the frames of `scene` presented so far.
int64_t SceneTimeUs(const std::vector<TracedFrame>& frames, int64_t scene);

// The flags of a save that opens stage 8 beside the first five (stages 1..5
// and 8 on the select screen's ring), to be written as "system.dat" into the
// game's folder before it starts.
std::string SystemDataWithStageEight();
// Plays `game` (on `session`, started in a fresh folder, with
// SystemDataWithStageEight's save for stage 8) from the logos through the title's
// versus item and the select screen, choosing `stage` (1..5 or 8), into the
// versus screen, which runs out into the battle on its own. Empty once the
// versus screen runs with that stage chosen, else why not.
std::string PlayIntoVersus(XSession& session, const std::string& program, ChildProcess& game, int32_t stage);

// The processes that the process's threads started and that still run.
std::vector<pid_t> ChildrenOf(pid_t pid);
// Whether the process has ended (a zombie nobody reaps counts as ended).
bool ProcessEnded(pid_t pid);

class GameProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override { ASSERT_EQ(dataFault_, ""); }

    static std::string File(const std::string& name) { return folder_->file(name); }
    static std::string Folder() { return folder_->path().string(); }

    // The game on the session's display, with no sound device; its standard
    // error goes to game.txt.
    // `extraEnvironment` as ChildProcess's.
    std::unique_ptr<ChildProcess> StartGame(const XSession& session,
                                            const std::vector<std::string>& extraEnvironment = {});

    // Types space until screenshot `n` exists (a key typed within one slow
    // frame, or before the window is up, can go unseen); its path, or empty
    // when the game ended or stopped moving on first (WaitForGame).
    std::string Screenshot(XSession& session, ChildProcess& game, int n);

    // The value of one of the running game's int32_t globals, read from its
    // memory at the address its symbol table gives: what scene or menu it
    // is in, without the game reporting it. Empty when it cannot be read.
    std::optional<int32_t> ReadGlobal(const ChildProcess& game, const GameGlobal& global);
    // Whether the global holds `value` now, for the waits.
    std::function<bool()> Holds(ChildProcess& game, const GameGlobal& global, int32_t value);

    // WaitForGame, HoldKeyUntil and PressKeyOnce of this suite's game.
    testing::AssertionResult WaitUntil(ChildProcess& game, const std::function<bool()>& done);
    testing::AssertionResult HoldUntil(XSession& session, ChildProcess& game, unsigned long keysym,
                                       const std::function<bool()>& done);
    testing::AssertionResult PressOnce(XSession& session, ChildProcess& game, unsigned long keysym,
                                       const std::function<bool()>& done);
    // Waits for the game's end, its wait status in *status; fails as
    // WaitUntil when it runs on or hangs instead.
    testing::AssertionResult WaitForEnd(ChildProcess& game, int* status);

    // The screen once the waiting game has presented its last picture again
    // twice after the screen changed (the second present begins only after
    // the first has ended, which began after the change); empty when the
    // wait ended first (a frame drawn sets the count back to 0).
    std::optional<ScreenPicture> ShownAgain(ChildProcess& game, XScreen& screen);
    // While the game waits (its pictures presented again count up), another
    // program's window comes over the game's and goes: the game's last
    // picture is on the screen again.
    void ExpectTheLastPictureBackAfterACover(ChildProcess& game, XScreen& screen);

    // Starts the game and takes it through the title's versus menu to its
    // network select screen, calling `sayConnect` (a peer's connect packet)
    // once a frame of the game's until it has connected; null, the step that
    // failed said, when it did not get there.
    std::unique_ptr<ChildProcess> StartConnected(XSession& session, const std::function<void()>& sayConnect);

    // From the start to the network item of the title's versus menu, a press
    // a step; Z then enters the network select screen.
    testing::AssertionResult ChooseNetworkPlay(XSession& session, ChildProcess& game);

    // From the start to a battle of the versus menu's first match: Z ends
    // the intro, takes versus and decides each choice on the select screen
    // until the versus screen, which runs out into the battle. Fails saying
    // which step was not reached.
    testing::AssertionResult ReachBattle(XSession& session, ChildProcess& game);

    // Holds escape down until the game ends; it must end with status 0.
    void ExpectEscapeEndsTheGame(XSession& session, ChildProcess& game);

private:
    static TempDir* folder_;
    static std::string dataFault_;
};

}  // namespace test
