#pragma once
#include <cstdint>

class Surface;

// The first scene: the two start-up logos, each faded in and out and held
// for up to 200 frames (Z of side 0 cuts a hold short), then the title menu.
void RunLogoScene();

// States of the logo scene.
enum LogoState : int32_t {
    LOGO_FIRST = 10,         // the first logo is held
    LOGO_FIRST_FADE = 20,    // it fades out, then the second fades in
    LOGO_SECOND = 30,        // the second logo is held
    LOGO_SECOND_FADE = 90,   // it fades out, then the scene ends
};

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct LogoGlobals {
    int32_t logoState = 0;
    Surface* firstLogoSurface = nullptr;
    Surface* secondLogoSurface = nullptr;

    // The module's own, named in its .cpp alone.
    int32_t logoTimer = 0;
    uint8_t logoFinished = 0;
};
extern LogoGlobals logoGlobals;
inline int32_t& logoState = logoGlobals.logoState;
inline Surface*& firstLogoSurface = logoGlobals.firstLogoSurface;
inline Surface*& secondLogoSurface = logoGlobals.secondLogoSurface;
// Puts the scene's state back as it is at program start.
void ResetLogoState();
