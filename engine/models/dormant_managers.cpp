/*
 * Starts and ends nine resource lists with log banners and walks their items when the device is
 * released and restored. Each Init empties its list and returns 1, and each Destroy releases every
 * item. A walk goes head to tail over one list and uses dynamic_cast to reach only the items of
 * the type it handles. Scene grids own their buffers through a pointer that ReleaseGridBuffers
 * sets to null, so a later rebuild or destructor never gets buffers that were already released.
 */
#include "engine/models/dormant_managers.h"

#include "engine/core/log.h"

DormantManagerGlobals dormantManagerGlobals;

namespace {

// A manager's list and the title of its banners (null: no start banner).
struct Manager {
    ResourceList* list;
    const char* startTitle;
    const char* endTitle;
};

const Manager perticleManager{&perticleList, "Perticle", "Perticle"};
const Manager primitiveManager{&primitiveList, "Primitive", "Primitive"};
const Manager primitiveManager2{&primitiveList2, "Primitive", "Primitive"};
const Manager listSpriteManager{&listSpriteList, "ListSprite", "ListSprite"};
const Manager spriteManager{&spriteList, "Sprite", "Sprite"};
const Manager fontSpriteManager{&fontSpriteList, "FontSprite", "FontSprite"};
const Manager fontFxManager{&fontFxList, "FontFx", "FontFx"};
// Sheets log no start banner, only the end one.
const Manager sheetManager{&sheetList, nullptr, "Sheet"};

void LogBanner(const char* step, const char* title) {
    WriteLog("\n============================================== %s %s\n", step, title);
}

// Reset runs whether or not a banner was logged, and the result is always 1.
int StartManager(const Manager& manager) {
    if (manager.startTitle) LogBanner("Initialize", manager.startTitle);
    manager.list->Reset();
    return 1;
}

void EndManager(const Manager& manager) {
    LogBanner("Destroy", manager.endTitle);
    manager.list->ReleaseAll();
}

// Head to tail; the next item is taken before the call, so an item may leave
// the list in its own operation.
template <typename Item, typename Operation>
void ForEachItem(ResourceList& list, Operation operation) {
    for (ResourceObject* node = list.GetHead(); node;) {
        ResourceObject* next = node->next;
        // Nodes that are not an Item are skipped, so a list may mix types without the walk
        // touching the others.
        if (auto* item = dynamic_cast<Item*>(node)) operation(*item);
        node = next;
    }
}

void ReleaseDeviceItems(ResourceList& list) {
    ForEachItem<DeviceItem>(list, [](DeviceItem& item) { item.ReleaseDeviceObjects(); });
}

void RestoreDeviceItems(ResourceList& list) {
    ForEachItem<DeviceItem>(list, [](DeviceItem& item) { item.RestoreDeviceObjects(); });
}

// Two levels: every SceneItem of sceneList, then every SceneGrid in that scene's own grids list,
// with the same operation on each grid.
template <typename Operation>
void ForEachSceneGrid(Operation operation) {
    ForEachItem<SceneItem>(sceneList, [&](SceneItem& scene) { ForEachItem<SceneGrid>(scene.grids, operation); });
}

// Setting the pointer to null after release lets RebuildSceneItem and the destructor run later
// without passing the released buffers again.
void ReleaseGridBuffers(SceneGrid& grid) {
    ReleaseSceneGridBuffers(grid.buffers);
    grid.buffers = nullptr;
}

}  // namespace

// Frees whatever buffers the grid still holds; after a release walk this pointer is null.
SceneGrid::~SceneGrid() { ReleaseSceneGridBuffers(buffers); }

int InitSceneManager() {
    LogBanner("Initialize", "Scene");
    sceneList.Reset();
    // The handle is stored as returned, whatever it is; DestroySceneManager later compares it with
    // kNoSceneShader.
    sceneShaderHandle = CreateSceneShader();
    RegisterDormantDeviceObjectWalks();
    return 1;
}

void DestroySceneManager() {
    LogBanner("Destroy", "Scene");
    // Deletes only a held shader and puts kNoSceneShader back, so a second Destroy deletes
    // nothing; the shader goes before the scenes are released.
    if (sceneShaderHandle != kNoSceneShader) DeleteSceneShader(sceneShaderHandle);
    sceneShaderHandle = kNoSceneShader;
    sceneList.ReleaseAll();
}

int InitPerticleManager() { return StartManager(perticleManager); }
void DestroyPerticleManager() { EndManager(perticleManager); }
int InitPrimitiveManager() { return StartManager(primitiveManager); }
void DestroyPrimitiveManager() { EndManager(primitiveManager); }
int InitPrimitiveManager2() { return StartManager(primitiveManager2); }
void DestroyPrimitiveManager2() { EndManager(primitiveManager2); }
int InitListSpriteManager() { return StartManager(listSpriteManager); }
void DestroyListSpriteManager() { EndManager(listSpriteManager); }
int InitSpriteManager() { return StartManager(spriteManager); }
void DestroySpriteManager() { EndManager(spriteManager); }
int InitFontSpriteManager() { return StartManager(fontSpriteManager); }
void DestroyFontSpriteManager() { EndManager(fontSpriteManager); }
int InitFontFxManager() { return StartManager(fontFxManager); }
void DestroyFontFxManager() { EndManager(fontFxManager); }
int InitSheetManager() { return StartManager(sheetManager); }
void DestroySheetManager() { EndManager(sheetManager); }

void ReleaseSceneDeviceObjects() { ForEachSceneGrid(ReleaseGridBuffers); }
// Restore rebuilds each grid's buffers from its width and height alone; nothing else of the old
// buffers is kept.
void RestoreSceneDeviceObjects() { ForEachSceneGrid([](SceneGrid& grid) { RebuildSceneItem(&grid); }); }
void ReleasePerticleDeviceObjects() { ReleaseDeviceItems(perticleList); }
void RestorePerticleDeviceObjects() { RestoreDeviceItems(perticleList); }
void ReleasePrimitiveDeviceObjects() { ReleaseDeviceItems(primitiveList); }
void RestorePrimitiveDeviceObjects() { RestoreDeviceItems(primitiveList); }
void ReleasePrimitive2DeviceObjects() { ReleaseDeviceItems(primitiveList2); }
void RestorePrimitive2DeviceObjects() { RestoreDeviceItems(primitiveList2); }
void ReleaseListSpriteDeviceObjects() { ReleaseDeviceItems(listSpriteList); }
void RestoreListSpriteDeviceObjects() { RestoreDeviceItems(listSpriteList); }
void ReleaseSpriteDeviceObjects() { ReleaseDeviceItems(spriteList); }
void RestoreSpriteDeviceObjects() { RestoreDeviceItems(spriteList); }

void RebuildSceneItem(SceneGrid* grid) {
    // Releasing first means a rebuild over existing buffers replaces them rather than keeping the
    // old ones held.
    ReleaseGridBuffers(*grid);
    grid->buffers = CreateSceneGridBuffers(grid->gridWidth, grid->gridHeight);
}
