/*
 * Lets tests drive the real game as a child process by reading its int32_t globals straight from
 * its memory. nm gives a data symbol's address in the file, /proc/<pid>/maps gives where the file
 * was loaded, and /proc/<pid>/mem is read at their sum plus the field's offset. WaitForGame polls
 * such reads against a condition and fails when the game exits, stops counting frames, or runs
 * kStepFrames frames without the condition holding. The key helpers hold or tap an X key around
 * these waits, and the menu walks chain them a step at a time, each step starting only once the
 * last was reached. The GameProgramTest fixture copies the game into one folder per suite, made in
 * SetUpTestSuite before any test, and wraps the free helpers for that copy.
 */
#include "tests/support/game_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/arena/battle_state.h"
#include "game/flow/save_files.h"
#include "game/screens/select_screen.h"
#include "platform/system.h"
#include "tests/support/data_set.h"
#include "tests/support/progress_watch.h"
#include "tests/support/screenshot_check.h"

namespace test {

using namespace std::chrono_literals;

// Shared by every test of the suite: null outside SetUpTestSuite..TearDownTestSuite, so File and
// Folder may only be called between the two.
TempDir* GameProgramTest::folder_ = nullptr;
// Empty when the data set was linked; SetUp asserts on it, so every test of the suite fails with
// this message instead of only the first.
std::string GameProgramTest::dataFault_;

namespace {

// The data symbols of a program file by name, as nm lists them.
std::map<std::string, uint64_t> ReadDataSymbols(const std::string& program) {
    // Only the B, D, b and d kinds (initialised and zero-filled data, global and local) are kept;
    // a later line with the same name replaces an earlier one.
    std::map<std::string, uint64_t> symbols;
    // Any error output of nm goes to /dev/null, so an unreadable program, like a failed popen,
    // gives an empty map.
    FILE* nm = popen(("nm --defined-only '" + program + "' 2>/dev/null").c_str(), "r");
    if (!nm) return symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // A line yields three fields: hex address, kind letter, name; a line with fewer fails the
        // extraction and is skipped.
        if (fields >> address >> kind >> name && (kind == "B" || kind == "D" || kind == "b" || kind == "d"))
            symbols[name] = std::stoull(address, nullptr, 16);
    }
    pclose(nm);
    return symbols;
}

// Where a process has loaded the start of a program file: the first mapping
// of the file at offset 0 (a position-independent program's base).
std::optional<uint64_t> LoadBase(pid_t pid, const std::string& program) {
    // A maps line reads "start-end mode offset device inode path"; stoull on the range stops at
    // '-' and gives the start. Lines without a path, such as anonymous mappings, fail the
    // extraction and are skipped. weakly_canonical resolves links so the path compares equal to
    // the one the kernel lists.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const std::string wanted = std::filesystem::weakly_canonical(program).string();
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, mode, offset, device, inode, path;
        if (!(fields >> range >> mode >> offset >> device >> inode >> path)) continue;
        if (path == wanted && std::stoull(offset, nullptr, 16) == 0) return std::stoull(range, nullptr, 16);
    }
    return std::nullopt;
}

// The offset of a field in a state struct of the game, measured on one made
// here (the structs that hold vectors have no offsetof).
size_t OffsetIn(const void* field, const void* globals) {
    // Only meaningful when `field` lies inside the object at `globals`: the byte distance between
    // the two addresses.
    return static_cast<size_t>(static_cast<const char*>(field) - static_cast<const char*>(globals));
}

// Built once on first use and only ever used for its field addresses, never for its values.
const SelectScreenGlobals& SelectProbe() {
    static const SelectScreenGlobals probe;
    return probe;
}

}  // namespace

std::optional<int32_t> ReadGameGlobal(const std::string& program, const ChildProcess& game, const GameGlobal& global) {
    // nm runs once per program path; an empty result is read again on the next call. The load base
    // and /proc/<pid>/mem are looked up on every call, so a new run of the same file, at another
    // pid or base, is read at its own address.
    static std::map<std::string, std::map<std::string, uint64_t>> symbolsByProgram;
    std::map<std::string, uint64_t>& symbols = symbolsByProgram[program];
    if (symbols.empty()) symbols = ReadDataSymbols(program);
    const auto found = symbols.find(global.symbol);
    if (found == symbols.end()) return std::nullopt;
    const std::optional<uint64_t> base = LoadBase(game.pid(), program);
    if (!base) return std::nullopt;
    const int memory = open(("/proc/" + std::to_string(game.pid()) + "/mem").c_str(), O_RDONLY);
    if (memory < 0) return std::nullopt;
    int32_t value = 0;
    // Example: base 0x555555554000, symbol 0x4010 and offset 8 give 0x555555558018. A read that
    // ends early or fails (process gone, no permission) gives nullopt; the game runs on meanwhile,
    // so the value is only what the global held at that moment.
    const bool read = pread(memory, &value, sizeof value, static_cast<off_t>(*base + found->second + global.offset)) == sizeof value;
    close(memory);
    return read ? std::optional<int32_t>(value) : std::nullopt;
}

testing::AssertionResult WaitForGame(const std::string& program, ChildProcess& game,
                                     const std::function<bool()>& done) {
    const auto frames = [&] { return ReadGameGlobal(program, game, kFramesRun); };
    // The watch sees the frame count, -1 while it cannot be read.
    ProgressWatch watch([&] { return std::vector<int64_t>{frames().value_or(-1)}; }, kHangWatch);
    // Stays empty until a count is readable, so the kStepFrames budget starts at the first
    // readable count.
    std::optional<int32_t> first;  // once the game has shown its count
    int status = 0;
    while (!done()) {
        // What the game did before it ended still counts (its end itself, for one).
        if (game.WaitForExit(0ms, &status)) {
            if (done()) break;
            return testing::AssertionFailure() << "the game ended, " << DescribeExit(status);
        }
        // Checked before the frame budget, so a game that stops counting is reported as a hang.
        if (watch.Stuck()) return testing::AssertionFailure() << "the game ran no frame for " << kHangWatch.count() << " s";
        const std::optional<int32_t> now = frames();
        if (!first) first = now;
        // Counts only when both reads succeed. Example: first 100, the step fails once a poll
        // reads more than 7300.
        if (first && now && *now - *first > kStepFrames)
            return testing::AssertionFailure() << "the game ran " << kStepFrames << " frames on without it";
        // Each poll re-reads /proc, both for `done` and for the frame count.
        std::this_thread::sleep_for(20ms);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult HoldKeyUntil(XSession& session, const std::string& program, ChildProcess& game,
                                      unsigned long keysym, const std::function<bool()>& done) {
    // Released again whether the wait succeeded or not, so a failed step leaves no key down.
    session.keys().Press(keysym, true);
    const testing::AssertionResult reached = WaitForGame(program, game, done);
    session.keys().Press(keysym, false);
    if (!reached) return reached;
    // The game reads the keys once a frame: two frames after the release the
    // next press is an edge of its own.
    const int32_t released = ReadGameGlobal(program, game, kFramesRun).value_or(0);
    // An unreadable count (nullopt) compares below any number, so the wait goes on instead of
    // passing. Example: released at 500, this waits until the count reads 502 or more.
    return WaitForGame(program, game, [&] { return ReadGameGlobal(program, game, kFramesRun) >= released + 2; });
}

testing::AssertionResult PressKeyOnce(XSession& session, const std::string& program, ChildProcess& game,
                                      unsigned long keysym, const std::function<bool()>& done) {
    // The frame under way as the key goes down may have read the keys
    // already; the one after it reads them with the key down.
    const int32_t pressed = ReadGameGlobal(program, game, kFramesRun).value_or(0);
    return HoldKeyUntil(session, program, game, keysym,
                        [&] { return done() || ReadGameGlobal(program, game, kFramesRun) >= pressed + 2; });
}

testing::AssertionResult ChooseVersusMenu(XSession& session, const std::string& program, ChildProcess& game) {
    // The returned predicate outlives this call, so global and value are copied into it; program
    // and game are taken by reference and outlive the waits.
    const auto is = [&](const GameGlobal& global, int32_t value) {
        return [&, global, value] { return ReadGameGlobal(program, game, global) == value; };
    };
    // Appends the step's name to a failure's message; a success is passed on unchanged.
    const auto step = [](const char* what, testing::AssertionResult reached) {
        if (!reached) reached << " (" << what << ")";
        return reached;
    };
    // Each step runs only when the one before was reached, so the first failure comes back naming
    // its step.
    testing::AssertionResult reached = step("the title", WaitForGame(program, game, is(kSceneNumber, SCENE_TITLE)));
    if (reached) reached = step("its main menu", HoldKeyUntil(session, program, game, XK_z, is(kTitleState, TITLE_MAIN)));
    if (reached)
        reached = step("the versus item",
                       HoldKeyUntil(session, program, game, XK_Down, is(kTitleCursor, MAIN_ITEM_VERSUS)));
    if (reached)
        reached = step("the versus menu", HoldKeyUntil(session, program, game, XK_z, is(kTitleState, TITLE_VERSUS)));
    return reached;
}

// A first line that is missing or names other columns gives an empty list.
std::vector<TracedFrame> ReadFrameTrace(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::vector<TracedFrame> frames;
    if (!std::getline(file, line) ||
        line != "frame scene interval_us main_cpu_us process_cpu_us main_minflt process_minflt")
        return frames;
    // A last line without its newline sets eof when it is read, so the loop stops before using it:
    // a line still being written is dropped.
    while (std::getline(file, line) && !file.eof()) {  // the last line ends with its newline
        std::istringstream fields(line);
        TracedFrame f;
        // A line without seven integers ends the list; lines after it are not read.
        if (!(fields >> f.frame >> f.scene >> f.intervalUs >> f.mainCpuUs >> f.processCpuUs >> f.mainMinorFaults >>
              f.processMinorFaults))
            break;
        frames.push_back(f);
    }
    return frames;
}

// 0 for an empty list or a scene that has no frames.
int64_t SceneTimeUs(const std::vector<TracedFrame>& frames, int64_t scene) {
    int64_t total = 0;
    for (const TracedFrame& f : frames)
        if (f.scene == scene) total += f.intervalUs;
    return total;
}

std::string SystemDataWithStageEight() {
    // Value-initialised, so every flag not set below is zero; the struct's bytes become the file
    // as they are, so its layout must be the one the game was built with. Index 0 of both arrays
    // stays zero.
    SystemData data{};
    for (int stage : {1, 2, 3, 4, 5, 8}) data.stageUnlocked[stage] = 1;
    for (int character = 1; character <= 6; ++character) data.characterUnlocked[character] = 1;
    return std::string(reinterpret_cast<const char*>(&data), sizeof data);
}

std::string PlayIntoVersus(XSession& session, const std::string& program, ChildProcess& game, int32_t stage) {
    // Must list the stages in the order the select screen's ring shows them; `place` gives the
    // wanted stage's index.
    const std::vector<int32_t> ring{1, 2, 3, 4, 5, 8};  // SystemDataWithStageEight's, from the remembered 1
    const auto place = std::find(ring.begin(), ring.end(), stage);
    if (place == ring.end()) return "stage " + std::to_string(stage) + " is not on the ring";
    const SelectScreenGlobals& probe = SelectProbe();
    // Offsets in selectScreenGlobals are measured on the probe; battleGlobals' field comes from
    // offsetof.
    const GameGlobal selectState{"selectScreenGlobals",
                                 OffsetIn(&probe.selectScreen.state, &probe)};
    const GameGlobal stageCursor{"selectScreenGlobals",
                                 OffsetIn(&probe.selectScreen.stageCursor, &probe)};
    const GameGlobal stageChosen{"battleGlobals", offsetof(BattleGlobals, stageNumber)};
    const auto read = [&](const GameGlobal& global) { return ReadGameGlobal(program, game, global); };
    const auto why = [](const char* what, const testing::AssertionResult& result) {
        return std::string(what) + ": " + result.message();
    };
    // The versus menu's first match (against the computer).
    if (testing::AssertionResult reached = ChooseVersusMenu(session, program, game); !reached)
        return why("the versus menu was not reached", reached);
    if (testing::AssertionResult reached =
            HoldKeyUntil(session, program, game, XK_z, [&] { return read(kSceneNumber) == SCENE_SELECT; });
        !reached)
        return why("the select screen was not reached", reached);
    // Z decides each side's character until the stage ring shows, one press
    // that the game sees at a time.
    const auto atStage = [&] { return read(selectState) == SELECT_STAGE; };
    // At most 60 presses, each seen by the game before the next; stops as soon as the stage ring
    // shows.
    for (int press = 0; press < 60 && !atStage(); ++press) {
        if (testing::AssertionResult pressed = PressKeyOnce(session, program, game, XK_z, atStage); !pressed)
            return why("the stage ring was not reached", pressed);
    }
    if (!atStage()) return "the stage ring was not reached in 60 presses";
    // The ring is listed twice; the cursor names an entry of the doubled
    // list. A press the server repeats (a key held through a slow frame)
    // turns it twice, so it turns until the stage is under the cursor,
    // back when it went past.
    const auto under = [&] { return ring[static_cast<size_t>(read(stageCursor).value_or(0)) % ring.size()]; };
    // Index of the wanted stage in the ring; `at` below is the index of the stage under the
    // cursor.
    const auto wanted = static_cast<int32_t>(place - ring.begin());
    // Example: wanted stage 8 (index 5), cursor reads 7, 7 % 6 = 1 puts stage 2 under it (index
    // 1), so Right is pressed. Up to 20 turns.
    for (int press = 0; press < 20 && under() != stage; ++press) {
        const int32_t at = static_cast<int32_t>(std::find(ring.begin(), ring.end(), under()) - ring.begin());
        const std::optional<int32_t> before = read(stageCursor);
        // Each turn holds the key only until the cursor's value differs from the one read before
        // it.
        if (testing::AssertionResult turned = HoldKeyUntil(session, program, game, at < wanted ? XK_Right : XK_Left,
                                                           [&] { return read(stageCursor) != before; });
            !turned)
            return why("the stage ring did not turn", turned);
    }
    // Z takes the stage; then the scene must leave the select screen and reach the versus screen,
    // in that order.
    if (testing::AssertionResult left =
            HoldKeyUntil(session, program, game, XK_z, [&] { return read(kSceneNumber) != SCENE_SELECT; });
        !left)
        return why("the select screen was not left", left);
    if (testing::AssertionResult reached =
            WaitForGame(program, game, [&] { return read(kSceneNumber) == SCENE_VERSUS; });
        !reached)
        return why("the versus screen was not reached", reached);
    // -1 in the message when the chosen stage cannot be read; the empty string alone means
    // success.
    if (read(stageChosen) != stage) return "stage " + std::to_string(read(stageChosen).value_or(-1)) + " was chosen";
    return "";
}

// Exit status, signal number, or the raw status for anything else, such as a stopped process.
std::string DescribeExit(int status) {
    if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// Each thread has its own children list, so every task's file is read. The error_code overload
// turns a missing process into an empty list instead of an exception.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child = 0; list >> child;) children.push_back(child);
    }
    return children;
}

// An unreadable stat counts as ended. The name may hold spaces or ')', hence the last ')'; Z
// (zombie) and X (dead) count as ended. Example: "1234 (game) Z 1 ..." gives " Z" after the ')'.
bool ProcessEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 1, 2, " Z") == 0 || line.compare(close + 1, 2, " X") == 0;
}

// The data set's result is stored, not asserted, so that SetUp reports it in every test.
void GameProgramTest::SetUpTestSuite() {
    folder_ = new TempDir;
    std::filesystem::copy_file(platform::ProgramFolder() + "/game", folder_->file("game"));
    dataFault_ = LinkDataSet(folder_->path()) ? "" : "no data set (see the message above)";
}

void GameProgramTest::TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
}

// The environment sets the display, the X11 video driver, the dummy audio driver and a runtime
// folder inside the test folder; `extraEnvironment` follows these four.
std::unique_ptr<ChildProcess> GameProgramTest::StartGame(const XSession& session,
                                                         const std::vector<std::string>& extraEnvironment) {
    // Screenshots are numbered from 0 by each run.
    std::error_code ignored;
    // The error code makes a missing folder no failure.
    std::filesystem::remove_all(File("screen"), ignored);
    std::vector<std::string> environment{"DISPLAY=" + session.display(), "SDL_VIDEODRIVER=x11",
                                         "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + Folder()};
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return std::make_unique<ChildProcess>(std::vector<std::string>{File("game")}, environment, File("game.txt"));
}

// Example: n = 3 gives screen/screen03.bmp. Space goes out at polls 0, 8, 16 and so on, never
// after the file is found, since the check comes first.
std::string GameProgramTest::Screenshot(XSession& session, ChildProcess& game, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "screen/screen%02d.bmp", n);
    const std::string path = File(name);
    int polls = 0;
    const bool taken = WaitUntil(game, [&] {
        if (ScreenshotFault(path).empty()) return true;
        if (polls++ % 8 == 0) session.keys().Type(XK_space);
        return false;
    });
    return taken ? path : "";
}

std::optional<int32_t> GameProgramTest::ReadGlobal(const ChildProcess& game, const GameGlobal& global) {
    return ReadGameGlobal(File("game"), game, global);
}

// Captures `game` by reference: the predicate must not outlive it.
std::function<bool()> GameProgramTest::Holds(ChildProcess& game, const GameGlobal& global, int32_t value) {
    return [this, &game, global, value] { return ReadGlobal(game, global) == value; };
}

testing::AssertionResult GameProgramTest::WaitUntil(ChildProcess& game, const std::function<bool()>& done) {
    return WaitForGame(File("game"), game, done);
}

testing::AssertionResult GameProgramTest::HoldUntil(XSession& session, ChildProcess& game, unsigned long keysym,
                                                    const std::function<bool()>& done) {
    return HoldKeyUntil(session, File("game"), game, keysym, done);
}

testing::AssertionResult GameProgramTest::PressOnce(XSession& session, ChildProcess& game, unsigned long keysym,
                                                    const std::function<bool()>& done) {
    return PressKeyOnce(session, File("game"), game, keysym, done);
}

testing::AssertionResult GameProgramTest::WaitForEnd(ChildProcess& game, int* status) {
    // WaitForExit with 0 ms checks without blocking; *status is filled once it reports the end.
    return WaitUntil(game, [&] { return game.WaitForExit(0ms, status); });
}

// Zero before means the game is not waiting, so there is nothing to wait for. Example: before 3,
// the wait ends when the count reads 5 or more, or below 3 after a frame was drawn.
std::optional<ScreenPicture> GameProgramTest::ShownAgain(ChildProcess& game, XScreen& screen) {
    const auto picturesAgain = [&] { return ReadGlobal(game, kPicturesAgain).value_or(0); };
    const int32_t before = picturesAgain();
    const auto moved = [&] {
        const int32_t now = picturesAgain();
        return now >= before + 2 || now < before;
    };
    if (before == 0 || !WaitUntil(game, moved)) return std::nullopt;
    ScreenPicture shown = screen.Capture();
    // Checked again after the capture: had a frame been drawn in between, the picture could be a
    // new one, not the last again.
    if (picturesAgain() < before + 2) return std::nullopt;
    return shown;
}

void GameProgramTest::ExpectTheLastPictureBackAfterACover(ChildProcess& game, XScreen& screen) {
    // Only the low byte of the connected global is taken as its flag, as in StartConnected; the
    // failure message adds the game's log.
    ASSERT_TRUE(WaitUntil(game, [&] { return ReadGlobal(game, kPicturesAgain).value_or(0) >= 2; }))
        << "the game did not wait: scene " << ReadGlobal(game, kSceneNumber).value_or(-1) << ", connected "
        << (ReadGlobal(game, kNetConnected).value_or(-1) & 0xFF) << ", pictures again "
        << ReadGlobal(game, kPicturesAgain).value_or(-1) << "; " << ReadTextFile(File("game.txt"));
    const ScreenPicture last = screen.Capture();
    // Returns 0 when the window could not be made; it is destroyed at once, and the check is that
    // the game shows its last picture again pixel for pixel.
    const unsigned long cover = screen.Cover({160, 120, 320, 240}, 0x00FF00);
    ASSERT_NE(cover, 0u);
    screen.Destroy(cover);
    const std::optional<ScreenPicture> shown = ShownAgain(game, screen);
    ASSERT_TRUE(shown) << "the wait ended before the pictures were taken";
    EXPECT_EQ(DifferingPixels(last, *shown), 0u) << "after a window passed over the game's";
}

std::unique_ptr<ChildProcess> GameProgramTest::StartConnected(XSession& session,
                                                             const std::function<void()>& sayConnect) {
    std::unique_ptr<ChildProcess> game = StartGame(session);
    const auto step = [&](const char* what, const testing::AssertionResult& reached) {
        // Reports a failed step with the game's log and turns the result into a bool for the chain
        // below.
        if (!reached) ADD_FAILURE() << what << ": " << reached.message() << "\n" << ReadTextFile(File("game.txt"));
        return static_cast<bool>(reached);
    };
    if (!game->started()) {
        ADD_FAILURE() << "the game did not start";
        return nullptr;
    }
    if (!step("no network item", ChooseNetworkPlay(session, *game)) ||
        !step("no select screen", HoldUntil(session, *game, XK_z, Holds(*game, kSceneNumber, SCENE_SELECT)))) {
        return nullptr;
    }
    // One connect packet a frame of the game's, as a peer that looks for it
    // sends them: the game reads one a frame, and none before its screen has
    // faded in, so a faster peer fills its socket's queue, which then drops
    // the peer's first words (a slow frame on a loaded machine, a deaf peer
    // that never sends them again).
    std::optional<int32_t> saidAt;
    // saidAt starts empty, so the first readable count sends a packet; after that one goes out per
    // change of the count seen by a poll, and none while the count cannot be read.
    const auto connected = [&] {
        const std::optional<int32_t> frame = ReadGlobal(*game, kFramesRun);
        if (frame != saidAt) sayConnect();
        saidAt = frame;
        return (ReadGlobal(*game, kNetConnected).value_or(0) & 0xFF) != 0;
    };
    // On failure the game is dropped with its unique_ptr.
    return step("the game did not connect", WaitUntil(*game, connected)) ? std::move(game) : nullptr;
}

testing::AssertionResult GameProgramTest::ChooseNetworkPlay(XSession& session, ChildProcess& game) {
    // From the versus item the cursor goes down twice, waiting for value 1 and then 2.
    testing::AssertionResult reached = ChooseVersusMenu(session, File("game"), game);
    for (const int32_t item : {1, 2}) {
        if (reached) reached = HoldUntil(session, game, XK_Down, Holds(game, kTitleCursor, item));
    }
    return reached;
}

testing::AssertionResult GameProgramTest::ReachBattle(XSession& session, ChildProcess& game) {
    if (testing::AssertionResult reached = ChooseVersusMenu(session, File("game"), game); !reached) return reached;
    if (testing::AssertionResult reached = HoldUntil(session, game, XK_z, Holds(game, kSceneNumber, SCENE_SELECT));
        !reached)
        return reached << " (the select screen)";
    // An unreadable scene counts as not left.
    const auto leftSelect = [&] {
        const std::optional<int32_t> now = ReadGlobal(game, kSceneNumber);
        return now && *now != SCENE_SELECT;
    };
    // One press that the game sees at a time, so that every choice takes
    // one, however slow the frames are.
    for (int press = 0; press < 120 && !leftSelect(); ++press) {
        if (testing::AssertionResult pressed = PressOnce(session, game, XK_z, leftSelect); !pressed)
            return pressed << " (the select screen's choices)";
    }
    if (!leftSelect()) return testing::AssertionFailure() << "the select screen was not left in 120 presses";
    if (testing::AssertionResult reached = WaitUntil(game, Holds(game, kSceneNumber, SCENE_BATTLE)); !reached)
        return reached << " (the battle)";
    return testing::AssertionSuccess();
}

void GameProgramTest::ExpectEscapeEndsTheGame(XSession& session, ChildProcess& game) {
    // Held, so that a frame of the game sees it however slow the frames are.
    session.keys().Press(XK_Escape, true);
    // Escape is released whether the game ended or not; a clean end must describe as "status 0",
    // and the game's log is shown otherwise.
    int status = 0;
    const testing::AssertionResult ended = WaitForEnd(game, &status);
    session.keys().Press(XK_Escape, false);
    ASSERT_TRUE(ended) << "escape did not end the game";
    EXPECT_EQ(DescribeExit(status), "status 0") << ReadTextFile(File("game.txt"));
}

}  // namespace test
