#pragma once
#include <string>
#include <string_view>

// Says on standard error, once per file for the life of the process, that a
// data file (a picture archive, a sound pack, a model) cannot be used, why
// (`why` follows the file's path: "is missing", "is damaged: ..."), and how
// to get a working set: without it a missing or damaged file shows only as a
// blank or silent screen. The first file reported in the process is also
// shown in a message box (ShowDataFileBox), for a player who started the
// game from a desktop entry and never sees standard error.
void ReportUnusableDataFile(std::string_view name, std::string_view why);

// Shows the box of the first unusable data file, once, when the program has
// its window: the frame pump calls it on the main thread between frames,
// whatever thread the file was read on. It returns when the box is closed;
// the game then goes on with what loaded.
void ShowDataFileBox();
// Whether the game can stop for the box now; null (the default): always. A
// network match cannot: the other machine's exchange would wait on this
// one's until it gave the match up. The box then waits for a moment the
// game names (its title menu); standard error has said it already.
using DataFileBoxMoment = bool (*)();
void SetDataFileBoxMoment(DataFileBoxMoment moment);

// The command that writes the placeholder data set into `dataFolder`: the
// datagen beside the program in `programFolder` when there is one (a build
// folder, or a folder it was copied into with the game), else the source
// tree's.
std::string DatagenCommand(const std::string& programFolder, const std::string& dataFolder);

// True the first time it is asked about a file in this process: a reader
// then checks the whole file once, so that damage is named when the file is
// first used, not only when a lookup happens to pass it.
bool FirstLookAtDataFile(std::string_view name);

// What a failed open of a data file says after its path, from its errno:
// "is missing", or why it cannot be opened.
std::string DataFileOpenFailure(int error);
