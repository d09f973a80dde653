// The real game program in a window: it starts in a fresh copy of its
// folder with the generated data, space saves screen/screen00.bmp, and every
// way of quitting ends it with status 0. The keys are real X key events: the
// program runs on its own Xvfb server, with or without a window manager, and
// the test types through the XTest extension (all loaded at run time, so the
// test skips where they are missing).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/arena/battle_state.h"
#include "game/flow/input_words.h"
#include "game/flow/save_files.h"
#include "game/net/net_exchange_state.h"
#include "game/screens/select_screen.h"
#include "game/screens/title_menu.h"
#include "game/screens/versus_screen.h"
#include "game/start/game_start.h"
#include "platform/udp_socket.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/game_program.h"
#include "tests/support/x_screen.h"

namespace {

using namespace std::chrono_literals;

// The number of different pixel values in a 24-bit BMP (up to 2).
size_t CountColours(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string pixels((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (pixels.size() < 57) return 0;
    for (size_t i = 57; i + 3 <= pixels.size(); i += 3) {
        if (pixels.compare(i, 3, pixels, 54, 3) != 0) return 2;
    }
    return 1;
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

using test::GameProgramTest;

TEST_F(GameProgramTest, StartsShowsTheLogosSavesAScreenshotAndQuitsOnEscape) {
    if (!test::XSession::Available(false)) GTEST_SKIP() << "Xvfb or the XTest library is missing";
    test::XSession session(Folder(), false);
    ASSERT_EQ(session.fault(), "");
    auto game = StartGame(session);
    ASSERT_TRUE(game->started());
    ASSERT_NE(Screenshot(session, *game, 0), "") << test::ReadTextFile(File("game.txt"));
    // Later shots, until one shows the first logo uncovered by the opening
    // wipe: not one flat colour. A loaded machine runs the wipe slowly, so
    // the shots go on until then rather than for a fixed time.
    size_t colours = 0;
    for (int n = 1; n < 40 && colours < 2; ++n) {
        const std::string later = Screenshot(session, *game, n);
        ASSERT_NE(later, "") << "no screenshot " << n << ": " << test::ReadTextFile(File("game.txt"));
        colours = CountColours(later);
    }
    EXPECT_GT(colours, 1u);
    EXPECT_TRUE(std::filesystem::exists(File("config.dat")));
    EXPECT_TRUE(std::filesystem::is_directory(File("replay")));

    ExpectEscapeEndsTheGame(session, *game);
}

// Under a window manager every way out, at the logos, at the title and in a
// battle, ends with status 0 and without an X error: the window manager takes
// a window's frame down as soon as the window is unmapped, and a request about
// that frame must neither reach the program's end through Xlib's default
// error handler nor leave a running thread to the static destructors.
TEST_F(GameProgramTest, EveryWayOfQuittingUnderAWindowManagerEndsWithStatusZero) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    enum class Stage { Logos, Title, Battle };
    enum class Quit { Escape, CloseBox, Terminate };
    const struct {
        Stage stage;
        Quit quit;
    } cases[] = {
        {Stage::Logos, Quit::Escape},    {Stage::Logos, Quit::CloseBox},  {Stage::Logos, Quit::Terminate},
        {Stage::Logos, Quit::Escape},    {Stage::Logos, Quit::CloseBox},  {Stage::Logos, Quit::Terminate},
        {Stage::Title, Quit::Escape},    {Stage::Title, Quit::CloseBox},  {Stage::Title, Quit::Terminate},
        {Stage::Battle, Quit::Escape},   {Stage::Battle, Quit::CloseBox}, {Stage::Battle, Quit::Terminate},
    };
    const char* stageNames[] = {"logos", "title", "battle"};
    const char* quitNames[] = {"escape", "close box", "SIGTERM"};
    test::XSession session(Folder(), true);
    ASSERT_EQ(session.fault(), "");
    test::XTestKeys& keys = session.keys();
    std::unique_ptr<test::ChildProcess> game;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(quitNames[static_cast<int>(c.quit)]) + " at the " +
                     stageNames[static_cast<int>(c.stage)]);
        game = StartGame(session);
        ASSERT_TRUE(game->started());
        ASSERT_NE(Screenshot(session, *game, 0), "") << test::ReadTextFile(File("game.txt"));
        if (c.stage != Stage::Logos) {
            // Both logos run out on their own into the title's intro; a
            // screenshot there shows the game still takes keys.
            ASSERT_TRUE(WaitUntil(*game, Holds(*game, test::kSceneNumber, SCENE_TITLE))) << "the title was not reached";
            ASSERT_NE(Screenshot(session, *game, 1), "");
        }
        if (c.stage == Stage::Battle) {
            ASSERT_TRUE(ReachBattle(session, *game));
            ASSERT_NE(Screenshot(session, *game, 2), "");
        }
        // Escape is held until the game has ended, so that a frame of the
        // game sees it however slow the frames are; openbox takes its close
        // key on the press.
        switch (c.quit) {
        case Quit::Escape: keys.Press(test::XK_Escape, true); break;
        case Quit::CloseBox: keys.Type({test::XK_Alt_L, test::XK_F4}); break;  // openbox's close
        case Quit::Terminate: kill(game->pid(), SIGTERM); break;
        }
        int status = 0;
        const testing::AssertionResult ended = WaitForEnd(*game, &status);
        if (c.quit == Quit::Escape) keys.Press(test::XK_Escape, false);
        ASSERT_TRUE(ended) << "the game did not end";
        const std::string errors = Lowercase(test::ReadTextFile(File("game.txt")));
        EXPECT_EQ(test::DescribeExit(status), "status 0") << errors;
        EXPECT_EQ(errors.find("x error"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("terminate"), std::string::npos) << errors;
    }
}

// The environment that preloads the exit mark (exit_mark.c) into the game,
// after whatever the run preloads already (a sanitizer's runtime): the file
// `mark`, removed here, is made only if a process of the game's (the game,
// its box's) runs its static teardown, and holds their ids.
std::vector<std::string> WithExitMark(const std::string& mark) {
    std::filesystem::remove(mark);
    const char* preloaded = std::getenv("LD_PRELOAD");
    const std::string before = preloaded && *preloaded ? std::string(preloaded) + ":" : "";
    return {"LD_PRELOAD=" + before + EXIT_MARK_LIBRARY, "EXIT_MARK=" + mark};
}

// The game lost its display once its standard error (`saidPath`) held
// `saidBefore` bytes: it must end as the lost display's handler ends it,
// with status 1, without the static teardown in any of its processes (no
// exit mark at `mark`: no exit() ran, whose destructors free the engine's
// resources in no order of the engine's, nor Xlib's own handler, which ends
// through exit()), and with the handler's one line as all it said since.
void ExpectEndedByTheLostDisplay(test::ChildProcess& game, const std::string& saidPath, size_t saidBefore,
                                 const std::string& mark) {
    int status = 0;
    ASSERT_TRUE(game.WaitForExit(test::kHangWatch, &status)) << "the game ran on without its display";
    const std::string said = test::ReadTextFile(saidPath);
    EXPECT_EQ(test::DescribeExit(status), "status 1") << said;
    EXPECT_FALSE(std::filesystem::exists(mark))
        << "the static teardown ran in process " << test::ReadTextFile(mark) << "(the game is " << game.pid()
        << "): " << said;
    EXPECT_EQ(said.substr(std::min(saidBefore, said.size())),
              "The connection to the display was lost; the game ends.\n");
}

// The display server ends under a battle (a desktop logged out, a server
// that died): the game says so and ends with status 1 at once, with the
// battle's models still loaded. Xlib would end it through exit(), whose
// static destructors free the engine's resources in no order of the
// engine's: a mesh's destructor then released a vertex shader that the
// shader list had freed (a corrupted heap, or the sanitizers' report).
TEST_F(GameProgramTest, TheDisplayLostUnderABattleEndsTheGameWithStatusOne) {
    if (!test::XSession::Available(false)) GTEST_SKIP() << "Xvfb or the XTest library is missing";
    test::XSession session(Folder(), false);
    ASSERT_EQ(session.fault(), "");
    auto game = StartGame(session, WithExitMark(File("exit-mark")));
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(ReachBattle(session, *game)) << test::ReadTextFile(File("game.txt"));
    ASSERT_TRUE(WaitUntil(*game, [&] { return ReadGlobal(*game, test::kBattleFrame) > 0; }))
        << "the battle did not run";
    const size_t saidBefore = test::ReadTextFile(File("game.txt")).size();
    session.EndServer();
    ExpectEndedByTheLostDisplay(*game, File("game.txt"), saidBefore, File("exit-mark"));
}

// The single-instance lock of a first copy of the game started with
// XDG_RUNTIME_DIR=`folder`, held for the life of the object.
class FirstCopyLock {
public:
    explicit FirstCopyLock(const std::string& folder)
        : fd_(::open((folder + "/lock-Tobrazel").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~FirstCopyLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FirstCopyLock(const FirstCopyLock&) = delete;
    FirstCopyLock& operator=(const FirstCopyLock&) = delete;
    bool held() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

private:
    int fd_;
};

// The pixels of a screen that are not the black of the bare screen; a box
// lights at least kBoxPixels of them.
size_t LitPixels(const test::ScreenPicture& picture) {
    return static_cast<size_t>(
        std::count_if(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) { return p != 0; }));
}
constexpr size_t kBoxPixels = 10000;

// Waits until a box lights the screen (or, with `lit` false, until none
// does); false when the game ended before its box, or on a hang.
bool WaitForBox(test::XScreen& screen, test::ChildProcess& game, bool lit) {
    const auto deadline = std::chrono::steady_clock::now() + test::kHangWatch;
    int status = 0;
    while ((LitPixels(screen.Capture()) >= kBoxPixels) != lit) {
        if ((lit && game.WaitForExit(0ms, &status)) || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

constexpr unsigned long XK_Return = 0xff0d;

// Whether the game's box (its caption is "Error") has the keyboard.
bool BoxHasTheKeyboard(test::XScreen& screen) { return screen.HasFocus(screen.FindWindow("Error")); }

// Closes the game's box with Return, as a player does once it has come up
// and taken the keyboard: a key typed before the window manager gave the box
// the focus goes to the game's window and is lost to the box. Fails when no
// box took the focus, or it stood on.
testing::AssertionResult CloseBoxWithReturn(test::XSession& session, test::XScreen& screen,
                                            const std::string& program, test::ChildProcess& game) {
    testing::AssertionResult focused = test::WaitForGame(program, game, [&] { return BoxHasTheKeyboard(screen); });
    if (!focused) return focused << " (the box's focus)";
    session.keys().Type(XK_Return);
    return test::WaitForGame(program, game, [&] { return screen.FindWindow("Error") == 0; });
}

// A second copy shows its box under a window manager (the screen with the
// box is saved as second_copy_box.png, one of the documentation's pictures)
// and SIGTERM ends it while the box stands, with status 0, taking the box
// down.
TEST_F(GameProgramTest, ASecondCopyShowsItsBoxUntilSigtermEndsItWithStatusZero) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    test::XSession session(Folder(), true);
    ASSERT_EQ(session.fault(), "");
    test::XScreen screen;
    ASSERT_TRUE(screen.Connect(session.display()));
    const FirstCopyLock first(Folder());
    ASSERT_TRUE(first.held());
    auto game = StartGame(session);
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(WaitForBox(screen, *game, true)) << "no box came: " << test::ReadTextFile(File("game.txt"));
    // A moment more lets the window manager draw its frame and the box its
    // text.
    std::this_thread::sleep_for(1s);
    const test::ScreenPicture picture = screen.Capture();
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    EXPECT_TRUE(test::SaveScreenshot(Folder(), "second_copy_box", picture.pixels, true));

    kill(game->pid(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(*game, &status)) << "SIGTERM did not end the game showing its box";
    EXPECT_EQ(test::DescribeExit(status), "status 0") << test::ReadTextFile(File("game.txt"));
    EXPECT_NE(test::ReadTextFile(File("game.txt")).find("2重起動は出来ません"), std::string::npos);
    EXPECT_TRUE(WaitForBox(screen, *game, false)) << "the box outlived the game";
}

// Writes the first half of the file `from` into `to`: a file cut short.
void WriteFirstHalf(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::ifstream whole(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() / 2);
    std::ofstream(to, std::ios::binary) << bytes;
}

// Replaces the data set's file `name`, a link in `folder`, with
// its first half, for the life of the object.
class CutDataFile {
public:
    CutDataFile(const std::filesystem::path& folder, const std::string& name) : file_(folder / name) {
        set_ = std::filesystem::read_symlink(file_);
        std::filesystem::remove(file_);
        WriteFirstHalf(set_, file_);
    }
    ~CutDataFile() {
        std::filesystem::remove(file_);
        std::filesystem::create_symlink(set_, file_);
    }
    CutDataFile(const CutDataFile&) = delete;
    CutDataFile& operator=(const CutDataFile&) = delete;

private:
    std::filesystem::path file_, set_;
};

// Replaces the data set's gf folder, a link in the program folder, with a
// folder of links to its files, for the life of the object, so that one of
// them can be replaced.
class LinkedFolder {
public:
    explicit LinkedFolder(const std::filesystem::path& link) : link_(link) {
        namespace fs = std::filesystem;
        set_ = fs::read_symlink(link_);
        fs::remove(link_);
        fs::create_directory(link_);
        for (const fs::directory_entry& entry : fs::directory_iterator(set_))
            fs::create_symlink(entry.path(), link_ / entry.path().filename());
    }
    ~LinkedFolder() {
        std::filesystem::remove_all(link_);
        std::filesystem::create_directory_symlink(set_, link_);
    }
    LinkedFolder(const LinkedFolder&) = delete;
    LinkedFolder& operator=(const LinkedFolder&) = delete;

private:
    std::filesystem::path link_, set_;
};

// The gf folder's system.dat cut to its first half, for the life of the
// object; the other files stay links to the data set.
class CutSystemArchive {
public:
    explicit CutSystemArchive(const std::filesystem::path& programFolder)
        : folder_(programFolder / "gf"), file_(programFolder / "gf", "system.dat") {}

private:
    LinkedFolder folder_;
    CutDataFile file_;
};

// A damaged data file read on the way to the title is named in a box as well
// as on standard error, before the first frame, over the full-screen window
// (the screen with the box is saved as data_file_box.png, one of the
// documentation's pictures). Closed with Return, the box lets the game go
// on with what loaded: it takes screenshots and ends on escape. SIGTERM
// while the box stands ends the game with status 0, taking the box down.
TEST_F(GameProgramTest, ADamagedDataFileIsNamedInABoxAndTheGameGoesOnOnceItIsClosed) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    const CutSystemArchive damaged(Folder());
    for (const bool terminate : {false, true}) {
        SCOPED_TRACE(terminate ? "SIGTERM" : "Return");
        test::XSession session(Folder(), true);
        ASSERT_EQ(session.fault(), "");
        test::XScreen screen;
        ASSERT_TRUE(screen.Connect(session.display()));
        auto game = StartGame(session);
        ASSERT_TRUE(game->started());
        ASSERT_TRUE(WaitForBox(screen, *game, true)) << "no box came: " << test::ReadTextFile(File("game.txt"));
        std::this_thread::sleep_for(1s);  // the window manager's frame, the box's text
        // The box holds the game before its first frame, while the box is
        // seen and said.
        EXPECT_EQ(ReadGlobal(*game, test::kPresentedFrames), 0);
        const test::ScreenPicture picture = screen.Capture();
        ASSERT_EQ(picture.width, 640);
        if (!terminate) {
            EXPECT_TRUE(test::SaveScreenshot(Folder(), "data_file_box", picture.pixels, true));
        }
        const std::string said = test::ReadTextFile(File("game.txt"));
        EXPECT_EQ(ReadGlobal(*game, test::kPresentedFrames), 0);
        EXPECT_NE(said.find("gf/system.dat is damaged: "), std::string::npos) << said;
        EXPECT_NE(said.find("or write the placeholder data there with: build/bin/datagen " + Folder()),
                  std::string::npos)
            << said;

        if (terminate) {
            kill(game->pid(), SIGTERM);
            int status = 0;
            ASSERT_TRUE(WaitForEnd(*game, &status)) << "SIGTERM did not end the game showing its box";
            EXPECT_EQ(test::DescribeExit(status), "status 0") << test::ReadTextFile(File("game.txt"));
            EXPECT_TRUE(WaitForBox(screen, *game, false)) << "the box outlived the game";
            continue;
        }
        // The game takes keys again only once the box is closed.
        ASSERT_TRUE(CloseBoxWithReturn(session, screen, File("game"), *game)) << "the box did not close on Return";
        ASSERT_NE(Screenshot(session, *game, 0), "") << "the game did not go on after the box: "
                                                << test::ReadTextFile(File("game.txt"));
        ExpectEscapeEndsTheGame(session, *game);
    }
}

// The name a process shows in ps and top.
std::string ProcessName(pid_t pid) {
    std::string name = test::ReadTextFile("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// The processes below the game: its box's and those the box's started.
std::vector<pid_t> ProcessesBelow(pid_t game) {
    std::vector<pid_t> below = test::ChildrenOf(game);
    for (size_t i = 0; i < below.size(); ++i) {
        for (const pid_t child : test::ChildrenOf(below[i])) below.push_back(child);
    }
    return below;
}

// Waits until the game's box has the keyboard, seen through a connection of
// its own to `display`, closed again at once: Xlib ends a process whose
// server goes, which a test may end next. Fails when the game ended first,
// or on a hang.
testing::AssertionResult BoxTookTheKeyboard(const std::string& display, const std::string& program,
                                            test::ChildProcess& game) {
    test::XScreen screen;
    if (!screen.Connect(display)) return testing::AssertionFailure() << "no connection to " << display;
    return test::WaitForGame(program, game, [&] { return BoxHasTheKeyboard(screen); });
}

// The box stands in processes of the game's name (in ps and top), though
// started from /proc/self/exe. Once the player activates the game's window
// while the box stands (through the window manager, as a taskbar does, or by
// a click on it), the box keeps the keyboard, as it stays in front: Return
// closes it rather than going to the blocked game.
TEST_F(GameProgramTest, TheBoxBearsTheGamesNameAndKeepsTheKeyboardWhenTheGameIsActivated) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    const CutSystemArchive damaged(Folder());
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on the game's window" : "the game's window activated by the window manager");
        test::XSession session(Folder(), true);
        ASSERT_EQ(session.fault(), "");
        auto game = StartGame(session);
        ASSERT_TRUE(game->started());
        ASSERT_TRUE(BoxTookTheKeyboard(session.display(), File("game"), *game))
            << "no box took the keyboard: " << test::ReadTextFile(File("game.txt"));
        const std::vector<pid_t> boxes = ProcessesBelow(game->pid());
        EXPECT_FALSE(boxes.empty());
        for (const pid_t box : boxes) EXPECT_EQ(ProcessName(box), ProcessName(game->pid())) << "process " << box;

        test::XScreen screen;
        ASSERT_TRUE(screen.Connect(session.display()));
        const unsigned long window = screen.FindWindow("Tobrazel");
        ASSERT_NE(window, 0u);
        if (click) {
            // A corner of the full-screen window, away from the box.
            const test::WindowPlace place = screen.Place(window);
            session.keys().Click(place.x + 4, place.y + place.height - 4);
        } else {
            screen.Restore(window);
        }
        ASSERT_TRUE(screen.SettleWindowManager()) << "the window manager did not answer";
        // Return would now go to the game, which reads no key while its box
        // stands.
        if (!BoxHasTheKeyboard(screen)) {
            ADD_FAILURE() << "the game's window took the keyboard from its box";
            continue;
        }
        ASSERT_TRUE(CloseBoxWithReturn(session, screen, File("game"), *game)) << "the box did not close on Return";
        ExpectEscapeEndsTheGame(session, *game);
    }
}

// The display ends while the box stands: the box's process goes without a
// word of its own (no "XIO" line of Xlib's), and the game ends as a lost
// display ends it, saying its one line.
TEST_F(GameProgramTest, TheDisplayLostWhileTheBoxStandsEndsTheGameWithItsOneLine) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    const CutSystemArchive damaged(Folder());
    test::XSession session(Folder(), true);
    ASSERT_EQ(session.fault(), "");
    auto game = StartGame(session, WithExitMark(File("exit-mark")));
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(BoxTookTheKeyboard(session.display(), File("game"), *game))
        << "no box took the keyboard: " << test::ReadTextFile(File("game.txt"));
    const std::vector<pid_t> boxes = ProcessesBelow(game->pid());
    const size_t saidBefore = test::ReadTextFile(File("game.txt")).size();
    session.EndServer();
    ExpectEndedByTheLostDisplay(*game, File("game.txt"), saidBefore, File("exit-mark"));
    for (const pid_t box : boxes) EXPECT_TRUE(test::ProcessEnded(box)) << "the box's process " << box << " ran on";
}

// Another X client destroys the game's window (`xdotool windowclose`), with
// and without a window manager: the game ends as by its close box, with
// status 0, and says nothing of the requests that its window's end made
// fail.
TEST_F(GameProgramTest, AWindowDestroyedByAnotherClientEndsTheGameWithStatusZero) {
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        if (!test::XSession::Available(windowManager)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
        test::XSession session(Folder(), windowManager);
        ASSERT_EQ(session.fault(), "");
        test::XScreen screen;
        ASSERT_TRUE(screen.Connect(session.display()));
        auto game = StartGame(session);
        ASSERT_TRUE(game->started());
        ASSERT_NE(Screenshot(session, *game, 0), "") << test::ReadTextFile(File("game.txt"));
        const unsigned long window = screen.FindWindow("Tobrazel");
        ASSERT_NE(window, 0u);
        screen.Destroy(window);
        int status = 0;
        ASSERT_TRUE(WaitForEnd(*game, &status)) << "the game ran on without its window: "
                                                     << test::ReadTextFile(File("game.txt")).substr(0, 2000);
        const std::string errors = Lowercase(test::ReadTextFile(File("game.txt")));
        EXPECT_EQ(test::DescribeExit(status), "status 0") << errors;
        EXPECT_EQ(errors.find("x error"), std::string::npos) << errors;
    }
}

// The settings of a network match against a machine at `peerHost` on
// `port`, written into the program folder, and removed (the next start
// writes the defaults) as the object goes.
class NetworkConfig {
public:
    NetworkConfig(const std::string& folder, const char* peerHost, uint16_t port) : folder_(folder) {
        const std::filesystem::path saved = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        std::filesystem::remove("config.dat");
        ResetSaveFileState();
        LoadConfig();  // the defaults
        std::snprintf(config.peerHost, sizeof config.peerHost, "%s", peerHost);
        config.port = port;
        config.localSide = 0;
        std::ofstream("config.dat", std::ios::binary).write(reinterpret_cast<const char*>(&config), sizeof config);
        std::filesystem::current_path(saved);
    }
    ~NetworkConfig() { std::filesystem::remove(std::filesystem::path(folder_) / "config.dat"); }
    NetworkConfig(const NetworkConfig&) = delete;
    NetworkConfig& operator=(const NetworkConfig&) = delete;

private:
    std::string folder_;
};

// A UDP port that nothing uses now.
uint16_t FreeUdpPort() {
    const std::unique_ptr<platform::UdpSocket> socket = platform::CreateUdpSocket();
    if (!socket->Open(0)) return 0;
    const uint16_t port = socket->LocalPort();
    socket->Close();
    return port;
}

// A machine at 127.0.0.2 that speaks the plain packet format and says only
// what the test has it say: the game takes it for a plain peer after a few
// of its connect packets. It hears nothing (the game sends to port `gamePort`
// of its address, which the game itself holds on every address), so each of
// its packets is sent when the test sees the game ready for it.
class PlainPeer {
public:
    explicit PlainPeer(uint16_t gamePort) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in here{};
        here.sin_family = AF_INET;
        here.sin_addr.s_addr = htonl(0x7F000002);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&here), sizeof here) == 0;
        game_.sin_family = AF_INET;
        game_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        game_.sin_port = htons(gamePort);
    }
    ~PlainPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    PlainPeer(const PlainPeer&) = delete;
    PlainPeer& operator=(const PlainPeer&) = delete;
    bool bound() const { return bound_; }
    // {command, value, 0}, little-endian.
    void Send(int16_t command, uint16_t value = 0) const {
        const auto frame = static_cast<uint16_t>(command);
        const uint8_t packet[6] = {static_cast<uint8_t>(frame & 0xFF), static_cast<uint8_t>(frame >> 8),
                                   static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8), 0, 0};
        ::sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&game_), sizeof game_);
    }

private:
    int fd_;
    bool bound_ = false;
    sockaddr_in game_{};
};
constexpr int16_t kConnect = -11, kStart = -13, kSelectWord = -30;

// The stage of a network match: the settings of a match against a plain
// peer at 127.0.0.2 on a free port, the peer, and an X server with a window
// manager for the game; fault() says what could not be set up.
struct NetworkStage {
    explicit NetworkStage(const std::string& folder)
        : port(FreeUdpPort()), settings(folder, "127.0.0.2", port), peer(port), session(folder, true) {
        connected = screen.Connect(session.display());
    }
    std::string fault() const {
        if (port == 0 || !peer.bound()) return "no UDP port for the match";
        if (!session.fault().empty()) return session.fault();
        return connected ? "" : "the screen cannot be read";
    }
    uint16_t port;
    NetworkConfig settings;
    PlainPeer peer;
    test::XSession session;
    test::XScreen screen;
    bool connected = false;
};

// While the network select screen waits for a word of the other machine,
// the game draws nothing; another program's window that comes and goes over
// the game's meanwhile, and a minimise and restore through the window
// manager, leave the game's last picture on the screen. The game tells that
// it waits by the pictures it presents again, which count up only in a wait
// and go back to 0 with the next frame it draws.
TEST_F(GameProgramTest, AWindowUncoveredWhileTheGameWaitsForItsPeerShowsItsLastPictureAgain) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    NetworkStage stage(Folder());
    ASSERT_EQ(stage.fault(), "");
    const auto game = StartConnected(stage.session, [&] { stage.peer.Send(kConnect); });
    ASSERT_TRUE(game);
    // The peer says no word: the game waits, its last picture on the screen.
    ExpectTheLastPictureBackAfterACover(*game, stage.screen);
    if (HasFatalFailure()) return;
    const test::ScreenPicture last = stage.screen.Capture();
    const unsigned long window = stage.screen.FindWindow("Tobrazel");
    ASSERT_NE(window, 0u);
    stage.screen.Minimise(window);
    ASSERT_TRUE(WaitUntil(*game, [&] { return test::DifferingPixels(last, stage.screen.Capture()) != 0; }))
        << "the window was not minimised";
    stage.screen.Restore(window);
    ASSERT_TRUE(WaitUntil(*game, [&] { return LitPixels(stage.screen.Capture()) != 0; }))
        << "the window was not restored";
    const std::optional<test::ScreenPicture> shown = ShownAgain(*game, stage.screen);
    ASSERT_TRUE(shown) << "the wait ended before the pictures were taken";
    EXPECT_EQ(test::DifferingPixels(last, *shown), 0u) << "after a minimise and restore";

    ExpectEscapeEndsTheGame(stage.session, *game);
}

// A network match decided on both select screens, this side's player by its
// Z key and the plain peer's by its words, a word for each of the screen's
// exchange periods; then the battle's start waits for the peer's start
// packet, and the battle for its first word. Both waits keep the game's last
// picture on the screen while another program's window comes and goes over
// it. The game tells that it waits by the pictures it presents again, and
// which wait by its scene and its battle frame.
TEST_F(GameProgramTest, TheBattlesStartAndItsFirstWaitKeepTheLastPictureUnderAWindowThatComesAndGoes) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    NetworkStage stage(Folder());
    ASSERT_EQ(stage.fault(), "");
    const auto said = [&] { return test::ReadTextFile(File("game.txt")); };
    const auto game = StartConnected(stage.session, [&] { stage.peer.Send(kConnect); });
    ASSERT_TRUE(game);

    const auto read = [&](const test::GameGlobal& global) { return ReadGlobal(*game, global).value_or(-1); };
    const auto decided = [&](int side) {
        const int32_t& cursor = selectScreenGlobals.selectScreen.cursor[side];
        return read(test::FieldOf("selectScreenGlobals", selectScreenGlobals, cursor)) >= SELECT_DECIDED_OFFSET;
    };
    // Each word of the peer's lets the screen run one more period. The peer
    // says one word as each period begins, as a real peer does: words sent
    // ahead of the game would queue in its socket, and a full queue drops
    // what comes next (the start packet below).
    const test::GameGlobal selectPeriod = test::FieldOf("netExchangeGlobals", netExchangeGlobals, netSelectPeriod);
    int32_t answered = -1;
    const auto answerPeriod = [&](uint16_t word) {
        const int32_t period = read(selectPeriod) & 0xFFFF;
        if (period == answered) return false;
        answered = period;
        stage.peer.Send(kSelectWord, word);
        return true;
    };
    // A peer given up (its word lost) ends each wait: the match cannot go on.
    const auto givenUp = [&] { return (read(test::kNetConnected) & 0xFF) == 0; };
    stage.session.keys().Press(test::XK_z, true);
    const testing::AssertionResult hereDecided =
        WaitUntil(*game, [&] { answerPeriod(0); return decided(0) || givenUp(); });
    stage.session.keys().Press(test::XK_z, false);
    ASSERT_TRUE(hereDecided) << said();
    ASSERT_FALSE(givenUp()) << "the peer was given up on the select screen";
    // The peer decides its character, then the stage: Z pressed in every
    // other period.
    bool press = false;
    const auto sceneIs = [&](int32_t scene) { return read(test::kSceneNumber) == scene; };
    ASSERT_TRUE(WaitUntil(
        *game,
        [&] {
            if (answerPeriod(press ? 0 : INPUT_Z)) press = !press;
            return !sceneIs(SCENE_SELECT) || givenUp();
        }))
        << said();
    ASSERT_FALSE(givenUp()) << "the peer was given up on the select screen";

    // The battle's start waits for the peer's start packet.
    ASSERT_TRUE(WaitUntil(*game, [&] { return sceneIs(SCENE_BATTLE); })) << said();
    ASSERT_EQ(read(test::kNetConnected) & 0xFF, 1) << "the peer was given up before the battle; pictures again "
                                                   << read(test::kPicturesAgain);
    ExpectTheLastPictureBackAfterACover(*game, stage.screen);
    if (HasFatalFailure()) return;
    const test::GameGlobal battleFrame = test::FieldOf("battleGlobals", battleGlobals, battleGlobals.battleFrame);
    EXPECT_EQ(read(battleFrame), 0) << "the battle began before its start packet";

    // The battle waits for the peer's first word.
    stage.peer.Send(kStart);
    ASSERT_TRUE(WaitUntil(*game, [&] { return read(battleFrame) >= 1; })) << said();
    ExpectTheLastPictureBackAfterACover(*game, stage.screen);
    if (HasFatalFailure()) return;
    EXPECT_EQ(read(battleFrame), 1) << "the battle went on without the peer's word";

    ExpectEscapeEndsTheGame(stage.session, *game);
}


constexpr unsigned long XK_x = 0x78;

// The music, first read on the select screen, is cut short. Found damaged in
// a network match, it is said on standard error at once; its box, which
// would hold this machine's exchange until it was closed while the other
// machine gave the match up, waits for the title menu: the game connects,
// waits for its peer's word, gives the silent peer up and draws on, then
// shows the box back on the title menu, and goes on once it is closed.
TEST_F(GameProgramTest, ADataFileFoundDamagedInANetworkMatchIsSaidAtOnceAndBoxedBackOnTheTitle) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    const CutDataFile damaged(Folder(), "bgm.dat");
    NetworkStage stage(Folder());
    ASSERT_EQ(stage.fault(), "");
    const auto said = [&] { return test::ReadTextFile(File("game.txt")); };
    const auto game = StartConnected(stage.session, [&] { stage.peer.Send(kConnect); });
    ASSERT_TRUE(game);
    ASSERT_TRUE(WaitUntil(*game, [&] { return said().find("bgm.dat is damaged: ") != std::string::npos; }))
        << said();
    // The wait for the silent peer's word ends in "disconnected"; a frame
    // drawn after it (no picture presented again since) came through the
    // frame pump, which shows a pending box, after the damage was said.
    ASSERT_TRUE(WaitUntil(
        *game,
        [&] {
            return (ReadGlobal(*game, test::kNetConnected).value_or(1) & 0xFF) == 0 &&
                   ReadGlobal(*game, test::kPicturesAgain) == 0;
        }))
        << "the game did not draw on: " << said();
    EXPECT_EQ(stage.screen.FindWindow("Error"), 0u) << "a box held the network match";

    // Back on the title menu (X leaves the select screen), the box.
    stage.session.keys().Press(XK_x, true);
    const testing::AssertionResult onTitle = WaitUntil(*game, Holds(*game, test::kSceneNumber, SCENE_TITLE));
    stage.session.keys().Press(XK_x, false);
    ASSERT_TRUE(onTitle) << said();
    ASSERT_TRUE(WaitUntil(*game, [&] { return stage.screen.FindWindow("Error") != 0; }))
        << "no box came: " << said();
    ASSERT_TRUE(CloseBoxWithReturn(stage.session, stage.screen, File("game"), *game)) << "the box did not close on Return";
    ASSERT_NE(Screenshot(stage.session, *game, 0), "") << "the game did not go on after the box: " << said();
    ExpectEscapeEndsTheGame(stage.session, *game);
}

// With AERIAL_FRAME_TRACE naming a file the game writes a line for every
// frame it presents, with the scene that presented it and what the frame
// cost. Played from a save that opens stage 8 through the select screen's
// stage ring and a versus screen into a battle on stage 8 (the way the
// battle start is measured), the trace holds every frame in order, the
// versus screen's whole run and then the battle's, and figures that add up:
// the main thread's CPU time fits in the frame's wall time and in the
// process's.
TEST_F(GameProgramTest, TheFrameTraceHoldsEveryFrameFromTheVersusScreenIntoTheBattle) {
    if (!test::XSession::Available(false)) GTEST_SKIP() << "Xvfb or the XTest library is missing";
    {
        std::ofstream save(File("system.dat"), std::ios::binary);
        save << test::SystemDataWithStageEight();
    }
    const std::string trace = File("frames.txt");
    test::XSession session(Folder(), false);
    ASSERT_EQ(session.fault(), "");
    auto game = StartGame(session, {"AERIAL_FRAME_TRACE=" + trace});
    ASSERT_TRUE(game->started());
    ASSERT_EQ(test::PlayIntoVersus(session, File("game"), *game, 8), "") << test::ReadTextFile(File("game.txt"));
    ASSERT_TRUE(WaitUntil(
        *game, [&] { return test::SceneTimeUs(test::ReadFrameTrace(trace), SCENE_BATTLE) >= 2'000'000; }))
        << "no two seconds of battle in the trace";
    ExpectEscapeEndsTheGame(session, *game);
    std::filesystem::remove(File("system.dat"));

    const std::vector<test::TracedFrame> frames = test::ReadFrameTrace(trace);
    ASSERT_FALSE(frames.empty());
    int64_t versusFrames = 0, mainCpu = 0, faults = 0;
    std::vector<int64_t> scenes;  // each run of one scene once
    for (size_t i = 0; i < frames.size(); ++i) {
        const test::TracedFrame& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(f.frame, static_cast<int64_t>(i));
        EXPECT_GE(f.mainCpuUs, 0);
        EXPECT_LE(f.mainCpuUs, f.intervalUs + 1);  // each rounded down to a microsecond
        EXPECT_LE(f.mainCpuUs, f.processCpuUs + 1);
        EXPECT_GE(f.mainMinorFaults, 0);
        EXPECT_LE(f.mainMinorFaults, f.processMinorFaults);
        if (scenes.empty() || scenes.back() != f.scene) scenes.push_back(f.scene);
        versusFrames += f.scene == SCENE_VERSUS;
        mainCpu += f.mainCpuUs;
        faults += f.processMinorFaults;
    }
    EXPECT_GT(mainCpu, 0);
    EXPECT_GT(faults, 0);
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes.end()[-2], SCENE_VERSUS);
    EXPECT_EQ(scenes.back(), SCENE_BATTLE);
    // It shows its pictures, then fades out.
    EXPECT_GT(versusFrames, VERSUS_SHOW_FRAMES);
}


// Whether a process holds the UDP port: this process cannot bind it.
bool UdpPortTaken(uint16_t port) {
    const std::unique_ptr<platform::UdpSocket> socket = platform::CreateUdpSocket();
    if (!socket->Open(port)) return true;
    socket->Close();
    return false;
}

// A box stands before the title (the system archive is damaged) while the
// game holds its single-instance lock; in network play, which holds the
// port, no box stands (it waits for the title). SIGKILL ends the game: its
// box ends with it, and a new game starts, not refused as a second copy, and
// binds the network port.
TEST_F(GameProgramTest, AGameKilledWhileItsBoxStandsTakesTheBoxAlongAndFreesItsLock) {
    if (!test::XSession::Available(true)) GTEST_SKIP() << "Xvfb, the XTest library or openbox is missing";
    const uint16_t port = FreeUdpPort();
    ASSERT_NE(port, 0);
    const NetworkConfig settings(Folder(), "127.0.0.2", port);
    test::XSession session(Folder(), true);
    ASSERT_EQ(session.fault(), "");
    std::vector<pid_t> boxes;
    {
        const CutSystemArchive damaged(Folder());
        auto game = StartGame(session);
        ASSERT_TRUE(game->started());
        // The box runs in a process of its own, which the game starts for it
        // once it has said the damage.
        const auto said = [&] { return test::ReadTextFile(File("game.txt")); };
        ASSERT_TRUE(WaitUntil(
            *game,
            [&] {
                return said().find("gf/system.dat is damaged: ") != std::string::npos &&
                       !test::ChildrenOf(game->pid()).empty();
            }))
            << "no box came: " << said();
        EXPECT_FALSE(FirstCopyLock(Folder()).held()) << "the game holds its lock";
        boxes = test::ChildrenOf(game->pid());
        kill(game->pid(), SIGKILL);
        int status = 0;
        ASSERT_TRUE(WaitForEnd(*game, &status)) << "SIGKILL did not end the game";
    }
    for (const pid_t box : boxes) {
        const auto deadline = std::chrono::steady_clock::now() + test::kHangWatch;
        while (!test::ProcessEnded(box) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(test::ProcessEnded(box)) << "the box's process " << box << " outlived the game";
    }
    EXPECT_TRUE(FirstCopyLock(Folder()).held()) << "the single-instance lock is still held";

    auto again = StartGame(session);
    ASSERT_TRUE(again->started());
    ASSERT_TRUE(ChooseNetworkPlay(session, *again))
        << "the new game did not reach network play: " << test::ReadTextFile(File("game.txt"));
    ASSERT_TRUE(HoldUntil(session, *again, test::XK_z, [&] { return UdpPortTaken(port); }))
        << "the new game did not bind its port: " << test::ReadTextFile(File("game.txt"));
    ExpectEscapeEndsTheGame(session, *again);
}

}  // namespace
