/*
 * Runs the game's start-up and main loop. ConfigureApplication reads the config and sets the
 * engine's options before its window exists. RunGame then calls StartGame, which calls InitGame,
 * loads the data and moves to the logo scene, and then loops RunSceneFrame for as long as
 * PumpMessages returns true. RunSceneFrame picks the scene's function from sceneNumber, and for
 * the select scene from gameMode too. OnKeyDown, hooked in ConfigureApplication, quits on escape
 * and saves a numbered screenshot on space, while ResetGameState puts every module's globals back
 * to their program-start values.
 */
#include "game/start/game_start.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/data_files.h"
#include "engine/core/frame_trace.h"
#include "engine/core/fresh_state.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/arena/battle_assets.h"
#include "game/arena/battle_state.h"
#include "game/arena/object_lists.h"
#include "game/arena/particles.h"
#include "game/arena/player_record.h"
#include "game/battle/battle_hud.h"
#include "game/battle/battle_menu.h"
#include "game/battle/battle_scene.h"
#include "game/battle/match_rules.h"
#include "game/battle/stage_drawing.h"
#include "game/characters/character_routines.h"
#include "game/characters/computer_player.h"
#include "game/flow/input_words.h"
#include "game/flow/logo_scene.h"
#include "game/flow/replay_file.h"
#include "game/flow/save_files.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/net/net_exchange.h"
#include "game/screens/animation_viewer.h"
#include "game/screens/network_select.h"
#include "game/screens/replay_list.h"
#include "game/screens/result_screen.h"
#include "game/screens/select_screen.h"
#include "game/screens/staff_roll.h"
#include "game/screens/story_viewer.h"
#include "game/screens/title_menu.h"
#include "game/screens/versus_screen.h"
#include "game/shots/screen_flashes.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/safe_file.h"

// The only instance; the references in the header name its fields, and ResetGameState replaces it
// through MakeFresh.
GameStartGlobals gameStartGlobals;

// Each module with globals has its reset called here; a module left out keeps the previous run's
// values into the next run in the same process.
void ResetGameState() {
    ResetRunState();
    MakeFresh(gameStartGlobals);
    ResetInputState();
    ResetLogoState();
    ResetNetExchangeState();
    ResetReplayFileState();
    ResetSaveFileState();
    ResetSoundState();
    ResetTransitionState();
    ResetBannerState();
    ResetObjectListState();
    ResetComputerPlayerState();
    ResetBattleAssetState();
    ResetBattleHudState();
    ResetBattleMenuState();
    ResetBattleSceneState();
    ResetBattleState();
    ResetMatchRulesState();
    ResetParticleState();
    ResetPlayerRecordState();
    ResetStageDrawingState();
    ResetAnimationViewerState();
    ResetReplayListState();
    ResetResultScreenState();
    ResetSelectScreenState();
    ResetStaffRollState();
    ResetStoryViewerState();
    ResetTitleMenuState();
    ResetVersusScreenState();
}

namespace {

// A data file's box holds the game until it is closed: in a network match
// the other machine would give this one up meanwhile, so there the box waits
// for the title menu (standard error has said it at once).
bool DataFileBoxMayHoldTheGame() { return gameMode != MODE_VS_NETWORK || sceneNumber == SCENE_TITLE; }

}  // namespace

void ConfigureApplication() {
    // Must come first: the lines below read config fields that it fills.
    LoadConfig();
    SetDataFileBoxMoment(DataFileBoxMayHoldTheGame);
    if (config.color32) {
        EnableScreen32Bit();
        EnableTexture32Bit();
    }
    soundOff = config.soundOff;
    SetAppName("Tobrazel");
    SetScreenSize(640, 480);
    SetFrameRate(60);
    // The config stores full screen and the engine wants windowed, so a fullScreen of 0 gives
    // windowed 1 and any other value gives 0.
    SetWindowed(config.fullScreen == 0 ? 1 : 0);
    SetCursorVisible(0);
    AddMessageHook(platform::WM_KEYDOWN, OnKeyDown);
    SetInitFlags(ENGINE_INIT_GRAPHICS | ENGINE_INIT_INPUT | ENGINE_INIT_SOUND);
    SetStartupConsole(0);
}

// Counters below 10 get a leading zero: 7 gives "screen\screen07.bmp", while 12 and 123 give
// "screen\screen12.bmp" and "screen\screen123.bmp".
void FormatScreenshotPath(char* out, unsigned size, int32_t counter) {
    std::snprintf(out, size, counter < 10 ? "screen\\screen0%d.bmp" : "screen\\screen%d.bmp", counter);
}

// The counter goes up after every space press, whatever SaveScreenshot does, so each press asks
// for a new number.
void OnKeyDown(platform::WPARAM wParam, platform::LPARAM) {
    if (wParam == platform::VK_ESCAPE) {
        QuitGame();
    } else if (wParam == platform::VK_SPACE) {
        char path[256];
        FormatScreenshotPath(path, sizeof path, screenshotCounter);
        SaveScreenshot(path);
        ++screenshotCounter;
    }
}

namespace {

// Creates "<program folder>\<name>" and returns its path; an existing
// folder, or one that cannot be made, is no error (a screenshot or replay
// saved there tries again, and says why when it cannot).
std::string CreateAppSubfolder(const char* name) {
    // The folder name is joined to the program folder with a backslash and then passed through
    // platform::ResolvePath.
    const std::string path = platform::ResolvePath(std::string(GetAppFolder()) + "\\" + name);
    std::error_code ignored;
    // The error_code overload reports failure through `ignored` instead of throwing, so start-up
    // goes on either way.
    std::filesystem::create_directory(path, ignored);
    return path;
}

// Whether `name` is one that FormatScreenshotPath gives, in the folder.
bool IsScreenshotFileName(const std::string& name) {
    constexpr std::string_view head = "screen", tail = ".bmp";
    // At least one character must lie between "screen" and ".bmp", so the name needs 11 or more
    // characters.
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
    const char* digits = name.data() + head.size();
    const char* digitsEnd = name.data() + name.size() - tail.size();
    int32_t counter = -1;
    // from_chars must use up every character up to ".bmp"; it rejects a "+" sign, and the check
    // below rejects a "-" sign.
    const auto [end, error] = std::from_chars(digits, digitsEnd, counter);
    if (error != std::errc{} || end != digitsEnd || counter < 0) return false;
    char path[64];
    FormatScreenshotPath(path, sizeof path, counter);
    // The round trip turns away names that parse but that FormatScreenshotPath never makes:
    // "screen7.bmp" formats back as screen07 and "screen007.bmp" as screen07, so both fail, while
    // "screen05.bmp" passes.
    return std::string_view(path) == "screen\\" + name;
}

// Alpha blending, depth test and write, and fog are turned on, culling off; texture stage 0
// multiplies the texture's colour and alpha by the current ones and filters linearly both ways.
void SetStartRenderStates() {
    SetRenderState(gpu::D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(gpu::D3DRS_ZENABLE, 1);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 1);
    SetRenderState(gpu::D3DRS_FOGENABLE, 1);
    SetFillMode(FILL_SOLID_GOURAUD);
    SetRenderState(gpu::D3DRS_CULLMODE, gpu::D3DCULL_NONE);

    SetTextureStageState(0, gpu::D3DTSS_COLORARG1, gpu::D3DTA_TEXTURE);
    SetTextureStageState(0, gpu::D3DTSS_COLORARG2, gpu::D3DTA_CURRENT);
    SetTextureStageState(0, gpu::D3DTSS_COLOROP, gpu::D3DTOP_MODULATE);
    SetTextureStageState(0, gpu::D3DTSS_ALPHAARG1, gpu::D3DTA_TEXTURE);
    SetTextureStageState(0, gpu::D3DTSS_ALPHAARG2, gpu::D3DTA_CURRENT);
    SetTextureStageState(0, gpu::D3DTSS_ALPHAOP, gpu::D3DTOP_MODULATE);
    SetTextureStageState(0, gpu::D3DTSS_MAGFILTER, gpu::D3DTEXF_LINEAR);
    SetTextureStageState(0, gpu::D3DTSS_MINFILTER, gpu::D3DTEXF_LINEAR);
}

}  // namespace

void InitGame() {
    // The depth buffer matches the 640x480 screen; when it cannot be made the game goes on with
    // none bound.
    if (Surface* depthBuffer = CreateDepthBuffer(640, 480, nullptr)) depthBuffer->SetAsDepthBuffer();
    transitionSprite = CreateTextureFromArchive("gf\\system.dat", "black", 1, nullptr);
    gameCamera = CreateCamera();
    SetStartRenderStates();
    ResetFrontEndPositions();
    // Only the folder's creation is wanted here; replays find the path again when they save.
    CreateAppSubfolder("replay");
    // A screenshot whose save was killed leaves its temporary until that
    // number is saved again, which may be never.
    platform::RemoveLeftoverTemporariesIn(CreateAppSubfolder("screen"), IsScreenshotFileName);
}

// InitGame must run before the loads that follow. The music fields are zeroed so that nothing
// plays and nothing is asked for until a scene requests a track.
void StartGame() {
    InitGame();
    LoadSystemData();
    LoadSeTable();
    InitCharacterParams();
    // The first RunSceneFrame therefore runs the logo scene.
    ChangeScene(SCENE_LOGO);
    difficulty = DIFFICULTY_EASY;
    bgmCurrent = 0;
    bgmRequested = 0;
    bgmVolume = 0;
    bgmSound = nullptr;
}

namespace {

// Two-player, network and arcade modes each have their own select scene; every other mode uses the
// common one.
void RunSelectSceneOfMode() {
    switch (gameMode) {
    case MODE_1P_VS_2P: RunTwoPlayerSelectScene(); break;
    case MODE_VS_NETWORK: RunNetworkSelectScene(); break;
    case MODE_ARCADE: RunArcadeSelectScene(); break;
    default: RunSelectScene(); break;
    }
}

}  // namespace

void RunSceneFrame() {
    // The scene is recorded before the dispatch, so anything traced during this frame carries the
    // scene that ran it, even when the scene changes sceneNumber.
    SetFrameTraceScene(sceneNumber);
    switch (sceneNumber) {
    case SCENE_BATTLE: RunBattleScene(); break;
    case SCENE_TITLE: RunTitleScene(); break;
    case SCENE_SELECT: RunSelectSceneOfMode(); break;
    case SCENE_RESULT: RunResultScene(); break;
    case SCENE_LOGO: RunLogoScene(); break;
    case SCENE_ANIMATION: RunAnimationScene(); break;
    case SCENE_STORY: RunStoryScene(); break;
    case SCENE_VERSUS: RunVersusScene(); break;
    case SCENE_STAFF_ROLL: RunStaffRollScene(); break;
    default: break;  // no scene: the frame is only pumped
    }
}

// The loop ends, and RunGame returns, the first time PumpMessages returns false.
void RunGame() {
    StartGame();
    while (PumpMessages()) RunSceneFrame();
}
