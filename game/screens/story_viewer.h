#pragma once
// The story viewer (scene 14): one character's story as picture pages over
// that character's darkened background. The extra menu leaves the character
// (1 to 7) in extraItem; leaving returns to the title menu.
#include <cstdint>
#include <string>

class Surface;
class Texture;

enum StoryState : int32_t {
    STORY_BACKGROUND = 5,  // the background alone
    STORY_PAGES = 10,
    STORY_LEAVING = 90,
};

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct StoryViewerGlobals {
    int32_t storyState = STORY_BACKGROUND;
    int32_t storyPage = 0;
    int32_t storyLastPage = 0;
    float storyDimAlpha = 0.0f;   // darkening of the background, 0..1
    float storyPageAlpha = 0.0f;  // fade of the current page, 0..1

    // The module's own, named in its .cpp alone.
    uint8_t storyLeave = 0;
    Surface* storyBackground = nullptr;
    Texture* storyPageTexture = nullptr;
};
extern StoryViewerGlobals storyViewerGlobals;
inline int32_t& storyState = storyViewerGlobals.storyState;
inline int32_t& storyPage = storyViewerGlobals.storyPage;
inline int32_t& storyLastPage = storyViewerGlobals.storyLastPage;
inline float& storyDimAlpha = storyViewerGlobals.storyDimAlpha;
inline float& storyPageAlpha = storyViewerGlobals.storyPageAlpha;
// Puts the viewer's state back as it is at program start; its page and
// background are forgotten, not released (the device lists free them).
void ResetStoryViewerState();

// The highest page of character `id`'s story; -1 for an id without one.
int32_t StoryLastPage(int32_t id);
// The archive key of page p of character id's story ("st_kirune_07").
std::string StoryPageKey(int32_t id, int32_t page);

void RunStoryScene();
