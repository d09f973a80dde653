#pragma once
// The real game program in a fresh copy of its folder with the generated
// data set beside it (data_set.h), started on a test's own X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "game/arena/battle_state.h"
#include "game/flow/run_state.h"
#include "game/screens/title_menu.h"
#include "tests/support/temp_dir.h"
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
inline const GameGlobal kNetConnected{"netConnected"};
inline const GameGlobal kBattleFrame{"battleGlobals", offsetof(BattleGlobals, battleFrame)};

// "status N", "signal N", ... of a wait status.
std::string DescribeExit(int status);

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
    std::unique_ptr<ChildProcess> StartGame(const XSession& session);

    // Types space until screenshot `n` exists (a key typed within one slow
    // frame, or before the window is up, can go unseen); its path, or empty
    // when the game ended or none came within `limit`.
    std::string Screenshot(XSession& session, ChildProcess& game, int n, std::chrono::seconds limit);

    // The value of one of the running game's int32_t globals, read from its
    // memory at the address its symbol table gives: what scene or menu it
    // is in, without the game reporting it. Empty when it cannot be read.
    std::optional<int32_t> ReadGlobal(const ChildProcess& game, const GameGlobal& global);

    // Waits until `done` holds, polling; false when the game ended or
    // `limit` passed first.
    bool WaitUntil(ChildProcess& game, const std::function<bool()>& done, std::chrono::seconds limit);
    // Holds the key down until `done` holds, so that the game sees exactly
    // one press however slow its frames are, and returns once it has seen
    // the release; false as WaitUntil.
    bool HoldUntil(XSession& session, ChildProcess& game, unsigned long keysym, const std::function<bool()>& done,
                   std::chrono::seconds limit);

    // From the title's intro to the network item of the versus menu, a press
    // a step; Z then enters the network select screen. False as WaitUntil.
    bool ChooseNetworkPlay(XSession& session, ChildProcess& game, std::chrono::seconds limit);

    // From the start to a battle of the versus menu's first match: Z ends
    // the intro, takes versus and decides each choice on the select screen
    // until the versus screen, which runs out into the battle. False, saying
    // which step was not reached, as WaitUntil.
    testing::AssertionResult ReachBattle(XSession& session, ChildProcess& game);

    // Holds escape down until the game ends; it must end with status 0.
    void ExpectEscapeEndsTheGame(XSession& session, ChildProcess& game);

private:
    static TempDir* folder_;
    static std::map<std::string, uint64_t> symbols_;  // the game's globals by name: their offsets in the file
    static std::string dataFault_;
};

}  // namespace test
