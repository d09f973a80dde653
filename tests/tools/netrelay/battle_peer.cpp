// One side of a network battle, headless, for the two-process tests: the
// engine on the null device in a temporary program folder that holds the
// generated data set (exit status 8 when it is missing), the match that the
// network select screen leaves behind (kirune against kirune on stage 1,
// connected), then the real battle scene frame by frame, its whole picture
// drawn, with this side's keys from a script, to the battle's end. It writes
// the hash of the battle state after every frame (one hexadecimal line each)
// and the replay file the result screen would save, and prints the outcome.
//
// With --select it starts on the network select screen instead, as a player
// does: the game opens its socket from its config, connects, and this side's
// scripted keys choose the characters and the stage with the peer's; then the
// versus screen, the network battle and the same outputs follow. Options
// after its arguments:
// --paced runs every frame at the game's 60 a second (else only the frames
// spent connecting take a frame's time); --paced-select runs the select
// screen's frames at that pace, --paced-exchange those once connected, the
// first of them at once, as after a connect frame that ran long (the versus
// screen and the battle of both as without --paced);
// --hold-at-connect left|right|z holds that key from the start until the
// first select word has gone; --slow-fade-in MS holds the select screen's
// fade-in, its socket open and nothing read, for MS ms, as a machine busy
// elsewhere draws it, and prints "fading in with the socket open" as it
// begins; --think-frames N has its player look at a screen that has just
// connected (again) for N frames before pressing anything; --trace FILE
// writes its datagrams as --match does; --freeze-at select|versus stops the
// game (it sends and reads nothing more, as if killed) once it has seen the
// peer decide its character, or on entering the versus screen, and prints
// "frozen", to be killed; --rejoin makes a battle that lost its peer leave by
// its menu to the title, and a side back at the title ("back at the title")
// choose network play once more, whose match it then plays. A network
// battle's start prints "start handshake" and, once it is over, "handshake
// ended after MS ms connected 0|1 waited W ms" (MS on the program's clock, W
// the part of it that the game's socket waits took, by their own
// reckoning), a select screen that takes up the peer's restart (it opens
// anew with a tag of its own) "side S took up the peer's restart and opened
// anew at MS ms", and each frame that connects the select screen (again)
// "side S connected at MS ms tag T", these MS on the steady clock. These
// lines go to standard error.
//
// With --match it plays one side of a match of the select harness
// (select_harness): a SelectPlayer of the match's seed at this machine's keys,
// from the moment it enters the network select screen, frames at the game's
// 60 a second, into the battle for its first kMatchBattleFrames frames, whose
// hashes it writes; it prints how the match ended for this side ("outcome
// battle ..." with the characters, colours, stage and whether it is still
// connected, or "outcome title left|line-ended|never-connected"). With
// --trace FILE it writes every datagram it sends and reads to FILE.
//
// With --playback it plays a replay file through the battle scene instead and
// writes the same hashes, which must be those of the recorded battle.
//
// In every mode it writes a "progress" line to standard error whenever it has
// moved on (ProgressTrail), by which the tests tell a slow side from a stuck
// one. Its files are named relative to the folder it was started in (it runs
// the game in a program folder of its own); a file it cannot read or write is
// named on standard error with the system's cause.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/math.h"
#include "engine/devices/network.h"
#include "game/arena/battle_state.h"
#include "game/arena/player_record.h"
#include "game/battle/battle_menu.h"
#include "game/battle/battle_scene.h"
#include "game/flow/replay_file.h"
#include "game/flow/run_state.h"
#include "game/flow/save_files.h"
#include "game/net/net_exchange.h"
#include "game/screens/select_screen.h"
#include "platform/paths.h"
#include "platform/safe_file.h"
#include "platform/system.h"
#include "tests/support/battle_hash.h"
#include "tests/support/battle_run.h"
#include "tests/tools/netrelay/select_player.h"

namespace {

// A battle lasts at most 99 timer units of 80 frames, its countdown and its
// leaving transition; anything longer has gone wrong.
constexpr int kFrameLimit = 9000;
// The select and versus screens: waiting for the peer, choosing, fading.
constexpr int kSelectFrameLimit = 3000;

// A word held for `frames` frames from frame `at` of the script's period;
// TOWARD stands for the arrow toward the opponent.
struct Hold {
    int32_t at;
    int32_t frames;
    InputWord word;
};
constexpr InputWord TOWARD = 0x8000;

// Side 0 closes in firing shots; side 1 fires now and then and dashes up.
// Neither presses T: a connected match has no menu. Kirune against kirune,
// this ends in a knock-out within about 2,500 frames.
constexpr Hold kSide0Script[] = {
    {0, 2, INPUT_Z | TOWARD},
    {2, 2, TOWARD},
};
constexpr int32_t kSide0Period = 4;
constexpr Hold kSide1Script[] = {
    {0, 2, INPUT_Z},
    {16, 2, INPUT_Z},
    {32, 2, INPUT_Z},
    {45, 6, INPUT_V | INPUT_UP},
};
constexpr int32_t kSide1Period = 70;

template <size_t N>
InputWord Scripted(const Hold (&script)[N], int32_t period, int32_t frame) {
    for (const Hold& hold : script) {
        if (frame % period >= hold.at && frame % period < hold.at + hold.frames) return hold.word;
    }
    return 0;
}

// This machine's word for a frame; nothing once the battle is over.
InputWord ScriptedWord(int side, int32_t frame) {
    if (battleOver) return 0;
    InputWord word = side == 0 ? Scripted(kSide0Script, kSide0Period, frame)
                               : Scripted(kSide1Script, kSide1Period, frame);
    if (word & TOWARD) {
        const bool right = players[side].x < players[1 - side].x;
        word = static_cast<InputWord>((word & ~TOWARD) | (right ? INPUT_RIGHT : INPUT_LEFT));
    }
    return word;
}

// On the select screen the words that follow the connection tell the peer
// that this side has connected; here a second of connect packets does. Without
// them a peer whose reads missed this side's last connect packet (the relay
// forwards to a peer only once it has heard from it) would wait for this
// side's first start packet, which comes only once the battle's pictures are
// loaded, and then load its own while this side's start handshake waits.
void TellConnected() {
    for (int frame = 0; frame < 60; ++frame) {
        SendConnectPacket();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// How often the connect step looks for the peer, a frame apart: about 34 s,
// enough for a peer started late on a loaded machine. A test that starts no
// peer shortens it with BATTLE_PEER_CONNECT_TRIES.
int ConnectTries() {
    const char* setting = std::getenv("BATTLE_PEER_CONNECT_TRIES");
    const int tries = setting ? std::atoi(setting) : 0;
    return tries > 0 ? tries : 2000;
}

// The select screens' connect step, one poll a frame, between two of this
// game's peers, which use its extensions. The peer's start packet also means
// it has read ours: it has gone on to its battle and sends no more connect
// packets. A peer that never answers is named on standard error, so that a
// two-process test whose other side never started says so.
bool Connect(const NetSettings& settings) {
    netGameTag = 1;
    const int tries = ConnectTries();
    const auto start = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < tries; ++attempt) {
        SendConnectPacket();
        NetDatagram datagram;
        if (PollNetDatagram(&datagram) && datagram.kind == NetDatagramKind::GAME) {
            const NetPacket packet = datagram.packet;
            if (packet.frame == NT_COMMAND_CONNECT || packet.frame == NT_COMMAND_START) {
                netConnected = 1;
                netExchangeGlobals.netPeerDialect = NetDialect::Of(datagram);
                TellConnected();
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const uint16_t peerPort = settings.peerPort != 0 ? settings.peerPort : settings.port;
    std::fprintf(stderr,
                 "battle_peer side %d: no peer answered: sent %d connect packets over %.1f s from UDP port %u to "
                 "%s:%u and received no connect or start packet; is the other side running?\n",
                 settings.localSide, tries,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 netSocket->LocalPort(), settings.peerHost, peerPort);
    return false;
}

// The game as the program starts it, on the data set: the battles draw their
// fighters, stage and effects as a player's game does.
const test::AsTheProgram kWithData = test::OnTheDataSet();
constexpr int kNoDataSet = 8;

// The engine seeds the generator with the clock at start-up, and the start
// banner's particles draw from it before the battle seeds it: they differ
// from machine to machine, by design. Both peers and the playback start from
// this seed instead, so that their whole battle states can be compared.
constexpr unsigned kStartUpSeed = 20050220;

// Where this side stands, on standard error each time it has moved on, at
// most about once a second besides its changes of screen: the scene, the
// select screen's state and exchange period, the connection and the battle
// frame. The tests judge a side stuck when it writes nothing new for long
// (ProgressWatch): one that waits without end writes nothing, and so does one
// that spins without moving on.
class ProgressTrail {
public:
    void Note() {
        const Stand now{sceneNumber, selectScreen.state, netConnected, netSelectPeriod, battleFrame};
        const auto at = std::chrono::steady_clock::now();
        const bool screenChanged = now.scene != last_.scene || now.state != last_.state ||
                                   now.connected != last_.connected;
        if (now == last_ || (!screenChanged && at - written_ < std::chrono::seconds(1))) return;
        std::fprintf(stderr, "progress scene %d state %d connected %d period %u battle frame %d\n", now.scene,
                     now.state, now.connected, now.period, now.battleFrame);
        last_ = now;
        written_ = at;
    }

private:
    struct Stand {
        int scene, state, connected;
        unsigned period;
        int battleFrame;
        bool operator==(const Stand&) const = default;
    };
    Stand last_{-1, -1, -1, 0, -1};
    std::chrono::steady_clock::time_point written_;
};

// Runs the battle to its end and returns the state hash after every frame;
// *peerLost tells whether a network battle lost its peer before its end.
std::vector<uint64_t> RunToEnd(test::BattleRun& run, bool* peerLost) {
    run.UseRealDrawing(true);
    *peerLost = false;
    ProgressTrail trail;
    for (int frames = 0; frames < kFrameLimit && run.RunFrame(); ++frames) {
        run.scene().device()->ClearCalls();
        trail.Note();
        if (gameMode == MODE_VS_NETWORK && !netConnected) *peerLost = true;
    }
    return run.hashes();
}

// The hashes, one a line; false, said with the path and the cause, when the
// file cannot be written.
bool WriteHashes(const std::vector<uint64_t>& hashes, const char* path) {
    FILE* file = std::fopen(path, "w");
    bool written = file != nullptr;
    if (file) {
        for (const uint64_t hash : hashes) std::fprintf(file, "%016llx\n", static_cast<unsigned long long>(hash));
        written = !std::ferror(file);
        written = std::fclose(file) == 0 && written;
    }
    if (!written) std::fprintf(stderr, "battle_peer: cannot write the hashes to %s: %s\n", path, std::strerror(errno));
    return written;
}

void PrintOutcome(bool ended, size_t frames) {
    std::printf("ended %d frames %zu battleFrame %d over %d timer %d winner %d life %d %d states %d %d score %d\n",
                ended, frames, battleFrame, battleOver, battleTimer, winnerSide, players[0].life, players[1].life,
                players[0].state, players[1].state, battleResult.score);
}

// The match the network select screen leaves: kirune on both sides, so
// side 1 gets the other colour, on stage 1; the battle seeds with 0.
constexpr test::BattleSetup kNetworkMatch{{1, 1}, {0, 1}, 1, MODE_VS_NETWORK, DIFFICULTY_NORMAL, 0};

// The replay file of the battle, as the result screen saves it, copied to
// `path`; the date is fixed so that both peers write the same bytes. False,
// said on standard error, when it could not be saved or copied.
bool SaveReplay(const char* path) {
    SetLocalTimeSource([] { return platform::LocalTime{2026, 3, 5, 7, 9}; });
    const PlayerRecord& winner = players[winnerSide];
    if (!MakeReplayFileName(replayFileName) ||
        !WriteReplayFile({winnerSide, winner.bestComboDamage, winner.bestComboHits})) {
        std::fprintf(stderr, "battle_peer: the battle's replay was not saved in its program folder\n");
        return false;
    }
    std::string saved = replayFileName;
    std::replace(saved.begin(), saved.end(), '\\', '/');
    std::error_code error;
    std::filesystem::copy_file(saved, path, std::filesystem::copy_options::overwrite_existing, error);
    if (error) std::fprintf(stderr, "battle_peer: cannot copy the replay to %s: %s\n", path, error.message().c_str());
    return !error;
}

int PlayNetworkSide(int side, uint16_t port, uint16_t peerPort, uint8_t slowLine, const char* hashPath,
                    const char* replayPath) {
    test::BattleRun run{kWithData};
    if (!run.scene().hasDataSet()) return kNoDataSet;
    NetSettings settings{"127.0.0.1", port, peerPort, side, slowLine};
    if (!NetOpen(settings)) return 3;
    if (!Connect(settings)) return 4;
    // This machine's keys and first joystick play its side.
    run.SetScript([side](int pad, int32_t frame) { return pad == 0 ? ScriptedWord(side, frame) : InputWord{0}; });
    SeedRandom(kStartUpSeed);
    run.Start(kNetworkMatch);
    bool peerLost = false;
    const std::vector<uint64_t> hashes = RunToEnd(run, &peerLost);
    PrintOutcome(run.ended(), run.hashes().size());
    std::printf("peer lost %d\n", peerLost);
    std::fflush(stdout);
    if (!WriteHashes(hashes, hashPath)) return 6;
    return SaveReplay(replayPath) ? 0 : 7;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every datagram a side sends and reads, one line each ("MS send|read
// BYTES" in hexadecimal, MS on the steady clock), for reading a failed match
// afterwards side by side with the other side's; null: none kept.
FILE* packetTrace = nullptr;

// The time the game's socket waits have taken, each by its own reckoning
// (what the wait says is left of its time): the time the game counts as
// waited for its peer, less that of its message pumps.
uint64_t socketWaitMs = 0;

// False, said with the cause, when the trace cannot be written.
bool OpenPacketTrace(const char* path) {
    packetTrace = std::fopen(path, "w");
    if (!packetTrace) {
        std::fprintf(stderr, "battle_peer: cannot write the trace to %s: %s\n", path, std::strerror(errno));
    }
    return packetTrace != nullptr;
}

void TracePacket(const char* way, const void* data, int length) {
    if (!packetTrace || length < 0) return;
    std::fprintf(packetTrace, "%lld %s", static_cast<long long>(SteadyMs()), way);
    for (int i = 0; i < length; ++i) std::fprintf(packetTrace, " %02x", static_cast<const uint8_t*>(data)[i]);
    std::fputc('\n', packetTrace);
}

// The game's socket, bound to a port of the test's choosing and sending to the
// relay's port: two peers on one machine cannot share config.dat's one port.
class RedirectedSocket final : public platform::UdpSocket {
public:
    RedirectedSocket(uint16_t bindPort, uint16_t peerPort)
        : inner_(platform::CreateUdpSocket()), bindPort_(bindPort), peerPort_(peerPort) {}
    bool Open(uint16_t) override { return inner_->Open(bindPort_); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    bool PortInUse() const override { return inner_->PortInUse(); }
    uint16_t LocalPort() const override { return inner_->LocalPort(); }
    bool SendTo(const platform::Ipv4Endpoint& to, const void* data, size_t length) override {
        TracePacket("send", data, static_cast<int>(length));
        return inner_->SendTo({to.address, peerPort_}, data, length);
    }
    int ReceiveFrom(void* buffer, size_t size, platform::Ipv4Endpoint* from) override {
        const int length = inner_->ReceiveFrom(buffer, size, from);
        TracePacket("read", buffer, std::min(length, static_cast<int>(size)));
        return length;
    }
    platform::SocketWait WaitReadable(uint32_t* remainingMs) override {
        const uint32_t before = *remainingMs;
        const platform::SocketWait result = inner_->WaitReadable(remainingMs);
        socketWaitMs += before - std::min(before, *remainingMs);
        return result;
    }

private:
    std::unique_ptr<platform::UdpSocket> inner_;
    uint16_t bindPort_, peerPort_;
};

// This side's keys on the network select screen, for the frame about to run.
// Both sides turn to kirune (side 1 turns once) and decide; side 1 takes both
// decisions back once on the stage ring; side 0 turns the ring on to stage 2,
// where side 1 decides. A word is sampled on the first frame of each period,
// and keys are pressed in every other period only, so each is a fresh press.
// The screen's state is the same on both machines at the same counter.
InputWord SelectScreenWord(int side) {
    static bool undone = false;
    const SelectScreenState& s = selectScreen;
    const auto interval = static_cast<int32_t>(netSendInterval);
    if (sceneNumber != SCENE_SELECT || sceneInitPending || !netConnected) return 0;
    if (s.netFrameCounter % interval != 0 || s.netFrameCounter / interval % 2 != 0) return 0;
    constexpr int32_t kStageTwo = 11;
    if (s.state == SELECT_CHARACTER && s.cursor[side] < SELECT_DECIDED_OFFSET) {
        return s.cursor[side] == 0 ? INPUT_Z : INPUT_LEFT;
    }
    if (s.state != SELECT_STAGE) return 0;
    if (side == 1 && !undone) {
        undone = true;
        return INPUT_X;
    }
    if (side == 0) return s.stageCursor == kStageTwo ? 0 : INPUT_RIGHT;
    return s.stageCursor == kStageTwo ? INPUT_Z : 0;
}

// The game chooses network play on its title menu: the select screen opens
// the socket (bound to `port`, sending to `peerPort`) with this side and line.
void EnterNetworkSelect(int side, uint16_t port, uint16_t peerPort, uint8_t slowLine) {
    SetNetSocketFactory([port, peerPort] { return std::make_unique<RedirectedSocket>(port, peerPort); });
    std::strcpy(config.peerHost, "127.0.0.1");
    config.localSide = side;
    config.slowLine = slowLine;
    gameMode = MODE_VS_NETWORK;
    sceneNumber = SCENE_SELECT;
    sceneInitPending = 1;
}

// What a --select side does besides its keys, from its options.
struct SelectRun {
    bool paced = false;
    bool pacedSelect = false;
    bool pacedExchange = false;
    int freezeScene = -1;  // SCENE_SELECT or SCENE_VERSUS: stops there
    bool rejoin = false;
    InputWord heldAtConnect = 0;
    int slowFadeInMs = 0;
    int thinkFrames = 0;
};

bool ParseSelectRun(int argc, char** argv, SelectRun* options) {
    for (int i = 0; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--paced") {
            options->paced = true;
        } else if (name == "--paced-select") {
            options->pacedSelect = true;
        } else if (name == "--paced-exchange") {
            options->pacedExchange = true;
        } else if (name == "--rejoin") {
            options->rejoin = true;
        } else if (name == "--hold-at-connect" && i + 1 < argc) {
            const std::string key = argv[++i];
            if (key != "left" && key != "right" && key != "z") return false;
            options->heldAtConnect = key == "left" ? INPUT_LEFT : key == "right" ? INPUT_RIGHT : INPUT_Z;
        } else if ((name == "--slow-fade-in" || name == "--think-frames") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value <= 0) return false;
            (name == "--slow-fade-in" ? options->slowFadeInMs : options->thinkFrames) = value;
        } else if (name == "--trace" && i + 1 < argc) {
            if (!OpenPacketTrace(argv[++i])) return false;
        } else if (name == "--freeze-at" && i + 1 < argc) {
            const std::string where = argv[++i];
            if (where != "select" && where != "versus") return false;
            options->freezeScene = where == "select" ? SCENE_SELECT : SCENE_VERSUS;
        } else {
            return false;
        }
    }
    return true;
}

// Whether the game stops here: on the select screen once the peer's
// character is decided (both screens are then exchanging words), or on the
// versus screen, which this side reaches only after both decided the match.
bool FreezesNow(int side, int freezeScene) {
    if (freezeScene == SCENE_VERSUS) return sceneNumber == SCENE_VERSUS;
    const SelectScreenState& s = selectScreen;
    return freezeScene == SCENE_SELECT && sceneNumber == SCENE_SELECT && !sceneInitPending && netConnected &&
           (s.state == SELECT_CHARACTER || s.state == SELECT_STAGE) && s.cursor[1 - side] >= SELECT_DECIDED_OFFSET;
}

// Stands still, as a game that hangs or is about to be killed: no frame, no
// packet. The test kills it; one that forgets to ends after a while.
[[noreturn]] void Freeze() {
    std::fprintf(stderr, "frozen on the %s screen\n", sceneNumber == SCENE_VERSUS ? "versus" : "select");
    std::this_thread::sleep_for(std::chrono::minutes(3));
    std::_Exit(9);
}

// The way out of a battle that lost its peer: T opens the menu, the arrows
// go to its last entry (the title) and Z takes it, each a fresh press.
InputWord LeaveByMenu(int frame) {
    if (frame % 2 != 0) return 0;
    if (!battlePaused) return INPUT_T;
    if (battleMenuState != BATTLE_MENU_CHOOSING) return 0;
    return battleMenuCursor == 2 ? INPUT_Z : INPUT_DOWN;
}

constexpr auto kFrameTime = std::chrono::microseconds(16667);

// The select screen's fade-in as a machine busy elsewhere draws it: the
// socket is open, and the peer's datagrams wait in it unread.
void FadeInSlowly(int ms) {
    std::fprintf(stderr, "fading in with the socket open for %d ms\n", ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What the select screen's frame just did to the connection, with the time:
// a restart taken up under a new tag of this side's own (one slow frame may
// also connect anew, so that the screen and the connection look as before),
// and the frame that connected the screen, first or again.
void TellConnection(int side, bool connectedBefore, uint16_t tagBefore) {
    const auto ms = static_cast<long long>(SteadyMs());
    if (connectedBefore && netGameTag != tagBefore) {
        std::fprintf(stderr, "side %d took up the peer's restart and opened anew at %lld ms\n", side, ms);
    }
    // The counter starts again at 1 in the frame that connects, which counts it on.
    if (sceneNumber == SCENE_SELECT && netConnected && selectScreen.netFrameCounter == 2) {
        std::fprintf(stderr, "side %d connected at %lld ms tag %04x\n", side, ms, netGameTag);
    }
}

int PlayFromSelect(int side, uint16_t port, uint16_t peerPort, uint8_t slowLine, const char* hashPath,
                   const char* replayPath, const SelectRun& options) {
    test::BattleRun run{kWithData};
    if (!run.scene().hasDataSet()) return kNoDataSet;
    EnterNetworkSelect(side, port, peerPort, slowLine);
    // The select screen, the versus screen, then the battle, whose frames are
    // hashed, to its end.
    bool peerLost = false, rejoined = false;
    std::vector<uint64_t> hashes;
    ProgressTrail trail;
    auto nextFrame = std::chrono::steady_clock::now();
    bool fadedIn = options.slowFadeInMs == 0;
    for (int frames = 0; frames < kSelectFrameLimit + kFrameLimit; ++frames) {
        if (!fadedIn && sceneNumber == SCENE_SELECT && selectScreen.state == SELECT_FADE_IN) {
            FadeInSlowly(options.slowFadeInMs);
            fadedIn = true;
        }
        if (sceneNumber == SCENE_TITLE) {
            if (!options.rejoin || rejoined) break;
            rejoined = true;
            std::fprintf(stderr, "back at the title\n");
            EnterNetworkSelect(side, port, peerPort, slowLine);
            hashes.clear();
            peerLost = false;
        }
        const bool onSelect = sceneNumber == SCENE_SELECT;
        const bool paced =
            options.paced || (onSelect && (options.pacedSelect || (options.pacedExchange && netConnected)));
        if (paced) {
            // The game's frame limiter: 60 frames a second, none made up for.
            std::this_thread::sleep_until(nextFrame);
            nextFrame = std::max(nextFrame + kFrameTime, std::chrono::steady_clock::now());
        }
        if (FreezesNow(side, options.freezeScene)) Freeze();
        const bool inBattle = sceneNumber == SCENE_BATTLE;
        if (inBattle && sceneInitPending) SeedRandom(kStartUpSeed);  // as the playback starts
        const bool leaving = inBattle && options.rejoin && !netConnected && !sceneInitPending;
        const InputWord held = sceneNumber == SCENE_SELECT && netSelectPeriod == 0 ? options.heldAtConnect : 0;
        const bool thinking = selectScreen.netFrameCounter < options.thinkFrames;
        run.Press(0, leaving    ? LeaveByMenu(frames)
                     : inBattle ? ScriptedWord(side, sceneInitPending ? 0 : battleFrame)
                                : static_cast<InputWord>((thinking ? 0 : SelectScreenWord(side)) | held));
        // Frames cost no time here: while connecting they take a frame's time,
        // as on screen, so that a peer that starts late is still looked for.
        if (!paced && onSelect && !netConnected) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // The battle's first frame runs its start handshake.
        const bool handshake = inBattle && sceneInitPending && netConnected;
        const uint32_t handshakeStart = platform::TimeGetTime();
        const uint64_t waitedBefore = socketWaitMs;
        if (handshake) std::fprintf(stderr, "start handshake\n");
        // Each change of scene, select state or connection goes to stderr: a
        // match that stalls shows there where each side stopped.
        const int sceneBefore = sceneNumber;
        const int stateBefore = selectScreen.state;
        const int connectedBefore = netConnected;
        const uint16_t tagBefore = netGameTag;
        run.scene().RunFrames(1);
        TellConnection(side, connectedBefore, tagBefore);
        run.scene().device()->ClearCalls();
        trail.Note();
        if (handshake) {
            std::fprintf(stderr, "handshake ended after %u ms connected %d waited %llu ms\n",
                         platform::TimeGetTime() - handshakeStart, netConnected,
                         static_cast<unsigned long long>(socketWaitMs - waitedBefore));
        }
        if (sceneNumber != sceneBefore || selectScreen.state != stateBefore || netConnected != connectedBefore) {
            std::fprintf(stderr, "side %d frame %d scene %d->%d state %d->%d connected %d->%d counter %d period %u\n", side, frames,
                         sceneBefore, sceneNumber, stateBefore, selectScreen.state, connectedBefore, netConnected,
                         selectScreen.netFrameCounter, netSelectPeriod);
        }
        if (!inBattle) continue;
        hashes.push_back(test::HashBattleState());
        // The end closes the socket; the menu leads to the title.
        if (sceneNumber != SCENE_BATTLE && sceneNumber != SCENE_TITLE) break;
        if (!netConnected) peerLost = true;
    }
    PrintOutcome(sceneNumber == SCENE_RESULT, hashes.size());
    std::printf("peer lost %d\n", peerLost);
    std::printf("characters %d %d colours %d %d stage %d\n", players[0].characterId, players[1].characterId,
                players[0].colour, players[1].colour, stageNumber);
    std::fflush(stdout);
    if (!WriteHashes(hashes, hashPath)) return 6;
    return SaveReplay(replayPath) ? 0 : 7;
}

// The battle frames a harness match compares, and those it plays on after
// them (so that the peer, at most an exchange behind, gets this side's
// samples for the compared frames while this side still plays).
constexpr size_t kMatchBattleFrames = 600;
constexpr size_t kMatchFramesAfter = 12;

// How this side came back to the title: its player left while the line held
// (X while undecided leaves for both; X held while connecting leaves before
// the peer is found), its connection ended on the select screen, or it never
// connected and its player gave up waiting.
const char* WayToTheTitle(bool lostConnection, bool everConnected, const SelectPlayer& player) {
    if (lostConnection) return "line-ended";
    if (!everConnected && player.gaveUpConnecting()) return "never-connected";
    return "left";
}

int PlayMatch(int side, uint16_t port, uint16_t peerPort, uint8_t slowLine, uint32_t seed, int64_t startMs,
              const char* hashPath) {
    SelectPlayer player(seed, side);
    std::fprintf(stderr, "side %d player: %s\n", side, player.describe());
    const auto start = std::chrono::steady_clock::time_point(std::chrono::milliseconds(startMs));
    std::this_thread::sleep_until(start + std::chrono::milliseconds(player.enterMs()));
    test::BattleRun run{kWithData};
    if (!run.scene().hasDataSet()) return kNoDataSet;
    EnterNetworkSelect(side, port, peerPort, slowLine);
    std::vector<uint64_t> hashes;
    ProgressTrail trail;
    bool lostConnection = false, everConnected = false;
    auto nextFrame = std::chrono::steady_clock::now();
    while (sceneNumber != SCENE_TITLE && hashes.size() < kMatchBattleFrames + kMatchFramesAfter) {
        // The game's frame limiter: 60 frames a second, none made up for.
        std::this_thread::sleep_until(nextFrame);
        nextFrame = std::max(nextFrame + kFrameTime, std::chrono::steady_clock::now());
        const bool inBattle = sceneNumber == SCENE_BATTLE;
        if (inBattle && sceneInitPending) SeedRandom(kStartUpSeed);  // as the playback starts
        run.Press(0, inBattle ? ScriptedWord(side, sceneInitPending ? 0 : battleFrame)
                              : player.Keys(SteadyMs() - startMs));
        const int sceneBefore = sceneNumber, stateBefore = selectScreen.state, connectedBefore = netConnected;
        run.scene().RunFrames(1);
        run.scene().device()->ClearCalls();
        trail.Note();
        everConnected |= netConnected != 0;
        // Leaving the screen for the title closes the connection too.
        lostConnection |= sceneNumber == SCENE_SELECT && connectedBefore && !netConnected;
        if (sceneNumber != sceneBefore || selectScreen.state != stateBefore || netConnected != connectedBefore) {
            std::fprintf(stderr, "side %d at %lld ms scene %d->%d state %d->%d connected %d->%d counter %d\n", side,
                         static_cast<long long>(SteadyMs() - startMs), sceneBefore, sceneNumber, stateBefore,
                         selectScreen.state, connectedBefore, netConnected, selectScreen.netFrameCounter);
        }
        if (inBattle) hashes.push_back(test::HashBattleState());
    }
    if (sceneNumber == SCENE_TITLE) {
        std::printf("outcome title %s\n", WayToTheTitle(lostConnection, everConnected, player));
    } else {
        // The peer may still need this side's last samples.
        AnswerResendRequestsUntilSilent([] { return true; });
        std::printf("outcome battle %d %d %d %d stage %d connected %d\n", players[0].characterId,
                    players[1].characterId, players[0].colour, players[1].colour, stageNumber, netConnected);
    }
    std::fflush(stdout);
    hashes.resize(std::min(hashes.size(), kMatchBattleFrames));
    return WriteHashes(hashes, hashPath) ? 0 : 6;
}

// Why a replay file did not load: the system's cause when it does not open
// as a file (the game opens regular files only), else what the game's
// reading of it refuses.
std::string WhyNotPlayable(const char* replayPath) {
    if (!platform::OpenRegularFile(platform::ResolvePath(replayPath))) {
        return errno == EINVAL ? "it is not a regular file" : std::strerror(errno);
    }
    return "it holds no playable battle (shorter than a replay's header, or a character, colour, stage, mode or "
           "difficulty out of range)";
}

int PlayBack(const char* replayPath, const char* hashPath) {
    test::BattleRun run{kWithData};
    if (!run.scene().hasDataSet()) return kNoDataSet;
    SeedRandom(kStartUpSeed);
    if (!run.StartPlayback(replayPath)) {
        std::fprintf(stderr, "battle_peer: cannot play the replay %s: %s\n", replayPath,
                     WhyNotPlayable(replayPath).c_str());
        return 3;
    }
    bool peerLost = false;
    const std::vector<uint64_t> hashes = RunToEnd(run, &peerLost);
    PrintOutcome(run.ended(), run.hashes().size());
    return WriteHashes(hashes, hashPath) ? 0 : 6;
}

// Each file argument made absolute against the folder the tool was started
// in, before the battle's program folder becomes the current one.
std::vector<std::string> FilesFromStartFolder(std::initializer_list<const char*> paths) {
    std::vector<std::string> files;
    for (const char* path : paths) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        files.push_back(error ? path : absolute.string());
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--playback") == 0) {
        const std::vector<std::string> files = FilesFromStartFolder({argv[2], argv[3]});
        return PlayBack(files[0].c_str(), files[1].c_str());
    }
    if ((argc == 9 || (argc == 11 && std::strcmp(argv[9], "--trace") == 0)) && std::strcmp(argv[1], "--match") == 0) {
        if (argc == 11 && !OpenPacketTrace(argv[10])) return 2;
        const std::vector<std::string> files = FilesFromStartFolder({argv[8]});
        return PlayMatch(std::atoi(argv[2]), static_cast<uint16_t>(std::atoi(argv[3])),
                         static_cast<uint16_t>(std::atoi(argv[4])), static_cast<uint8_t>(std::atoi(argv[5])),
                         static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 10)), std::atoll(argv[7]),
                         files[0].c_str());
    }
    SelectRun selectRun;
    if (argc >= 8 && std::strcmp(argv[1], "--select") == 0 && ParseSelectRun(argc - 8, argv + 8, &selectRun)) {
        const std::vector<std::string> files = FilesFromStartFolder({argv[6], argv[7]});
        return PlayFromSelect(std::atoi(argv[2]), static_cast<uint16_t>(std::atoi(argv[3])),
                              static_cast<uint16_t>(std::atoi(argv[4])), static_cast<uint8_t>(std::atoi(argv[5])),
                              files[0].c_str(), files[1].c_str(), selectRun);
    }
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: battle_peer SIDE PORT PEER_PORT SLOW_LINE HASH_FILE REPLAY_FILE  (PORT 0: any)\n"
                     "       battle_peer --select SIDE PORT PEER_PORT SLOW_LINE HASH_FILE REPLAY_FILE\n"
                     "                   [--paced | --paced-select | --paced-exchange] [--freeze-at select|versus] [--rejoin]\n"
                     "                   [--hold-at-connect left|right|z] [--slow-fade-in MS] [--think-frames N]\n"
                     "                   [--trace FILE]\n"
                     "       battle_peer --match SIDE PORT PEER_PORT SLOW_LINE SEED START_MS HASH_FILE [--trace FILE]\n"
                     "       battle_peer --playback REPLAY_FILE HASH_FILE\n");
        return 2;
    }
    const std::vector<std::string> files = FilesFromStartFolder({argv[5], argv[6]});
    return PlayNetworkSide(std::atoi(argv[1]), static_cast<uint16_t>(std::atoi(argv[2])),
                           static_cast<uint16_t>(std::atoi(argv[3])), static_cast<uint8_t>(std::atoi(argv[4])),
                           files[0].c_str(), files[1].c_str());
}
