#pragma once
#include <cstdint>

#include "engine/core/resource.h"
#include "engine/models/scene_device.h"

// Resource managers that the engine starts with the graphics device and this
// game leaves empty: scenes, particles ("Perticle"), two primitive lists, list
// sprites, sprites, font sprites, font effects and sheets. Six of them hold
// device objects that are released before a device reset and restored after.

// An item of a list whose device objects follow device resets.
class DeviceItem : public ResourceObject {
public:
    virtual void ReleaseDeviceObjects() = 0;
    virtual void RestoreDeviceObjects() = 0;
};

// One grid of a scene: its device buffers are built from its size.
class SceneGrid : public ResourceObject {
public:
    ~SceneGrid() override;
    int gridWidth = 0;
    int gridHeight = 0;
    SceneGridBuffers* buffers = nullptr;
};

// A scene: the grids it draws, which it owns.
class SceneItem : public ResourceObject {
public:
    ~SceneItem() override { grids.ReleaseAll(); }
    ResourceList grids;
};

// The module's state in one struct, so that the engine's reset
// (ResetEngineState), which makes a fresh one in its place, puts every field
// back as at program start; the code names the fields by the references below.
struct DormantManagerGlobals {
    ResourceList sceneList = {};
    ResourceList perticleList = {};
    ResourceList primitiveList = {};
    ResourceList primitiveList2 = {};
    ResourceList listSpriteList = {};
    ResourceList spriteList = {};
    ResourceList fontSpriteList = {};
    ResourceList fontFxList = {};
    ResourceList sheetList = {};
    uint32_t sceneShaderHandle = kNoSceneShader;  // kNoSceneShader while there is none
};
extern DormantManagerGlobals dormantManagerGlobals;
inline ResourceList& sceneList = dormantManagerGlobals.sceneList;
inline ResourceList& perticleList = dormantManagerGlobals.perticleList;
inline ResourceList& primitiveList = dormantManagerGlobals.primitiveList;
inline ResourceList& primitiveList2 = dormantManagerGlobals.primitiveList2;
inline ResourceList& listSpriteList = dormantManagerGlobals.listSpriteList;
inline ResourceList& spriteList = dormantManagerGlobals.spriteList;
inline ResourceList& fontSpriteList = dormantManagerGlobals.fontSpriteList;
inline ResourceList& fontFxList = dormantManagerGlobals.fontFxList;
inline ResourceList& sheetList = dormantManagerGlobals.sheetList;
inline uint32_t& sceneShaderHandle = dormantManagerGlobals.sceneShaderHandle;

// Each start logs its banner (the sheets have none), empties its list and
// returns 1; the scene manager also makes its shader, whether or not that
// succeeds. Each end logs its banner and releases every item of its list.
int InitSceneManager();
void DestroySceneManager();
int InitPerticleManager();
void DestroyPerticleManager();
int InitPrimitiveManager();
void DestroyPrimitiveManager();
int InitPrimitiveManager2();
void DestroyPrimitiveManager2();
int InitListSpriteManager();
void DestroyListSpriteManager();
int InitSpriteManager();
void DestroySpriteManager();
int InitFontSpriteManager();
void DestroyFontSpriteManager();
int InitFontFxManager();
void DestroyFontFxManager();
int InitSheetManager();
void DestroySheetManager();

// Device-reset walks, head to tail: every DeviceItem of the list releases or
// restores its device objects; the scene walks release or rebuild the buffers
// of every grid of every scene.
void ReleaseSceneDeviceObjects();
void RestoreSceneDeviceObjects();
void ReleasePerticleDeviceObjects();
void RestorePerticleDeviceObjects();
void ReleasePrimitiveDeviceObjects();
void RestorePrimitiveDeviceObjects();
void ReleasePrimitive2DeviceObjects();
void RestorePrimitive2DeviceObjects();
void ReleaseListSpriteDeviceObjects();
void RestoreListSpriteDeviceObjects();
void ReleaseSpriteDeviceObjects();
void RestoreSpriteDeviceObjects();

// Builds the grid's buffers afresh from its size.
void RebuildSceneItem(SceneGrid* grid);
