#pragma once
// A developer's trace of the presented frames: one line a frame, with the
// time since the previous present and what the main thread and the whole
// process spent in it, so that a stall can be found in the real game
// (the program switches it on when AERIAL_FRAME_TRACE names a file).
//
// The file starts with a line naming the columns, then one line a frame:
//   frame scene interval_us main_cpu_us process_cpu_us main_minflt process_minflt
// Each figure counts from the previous present (the first from the start of
// the trace); scene is the label the game last set.
#include <cstdio>

// Opens `path` for the trace, replacing what it held; false (with the reason
// on standard error) when it cannot be written, and the game runs untraced.
bool StartFrameTrace(const char* path);
void StopFrameTrace();
// The label of the frames from now on (the game's scene number).
void SetFrameTraceScene(int scene);
// Writes the line of a frame just presented; nothing while no trace runs.
// Called on the thread that presents.
void TraceFrame();
