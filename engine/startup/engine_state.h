#pragma once
// The engine's one reset, for runs that follow one another in one process (a
// test, a traced battle): each layer holds its state in one struct of its
// own, and the reset makes every one of them fresh, as at program start.
//
// What keeps its value on purpose, and why:
// - the archive index cache (kag_archive.h): indexes still true for the same
//   files; the texture list's start empties it (ResetKagArchiveState); and
//   the sound packs' index cache (sound_pack.cpp), whose indexes serve only
//   while their files keep the version they were read in;
// - the archive prefetch (archive_prefetch.h) and the vertex shader layer's
//   compiled programs: each ended or emptied when its layer starts;
// - the frame trace (frame_trace.h): a developer's switch for the program's
//   run;
// - the data files' reports and first looks (data_files.h): once per file for
//   the life of the process, by contract;
// - constant tables built on their first use, the text buffers that
//   GetFormatName and the image loader hand out (callers copy them), and the
//   system entropy source that the network exchange opens once;
// - the locks and condition variables of the sound, worker and DirectPlay
//   threads, the media command layers (each with its thread), the
//   single-instance lock, the sine table (filled before main), and the
//   seams that whoever replaces them puts back (the graphics host, the
//   Direct3D provider, the log file's name).

// Puts the state of every engine layer back as it is at program start. Call
// it while no layer runs (after their stops): anything a list still holds is
// released first, in the order of the stops.
void ResetEngineState();
