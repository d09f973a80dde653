#pragma once
// The game's and the engine's global variables as they are when the test
// program starts, to find those that a reset does not put back: every
// writable variable that the game's and the engine's libraries define, found
// by name in the test program's own symbol table, so that a variable added
// anywhere in those layers is covered without being listed.
#include <string>
#include <vector>

namespace test {

// Keeps the bytes of every such variable; the test programs' main calls it
// before any test runs, when every variable holds its program-start value.
void KeepProgramStartState();

// The variables whose bytes differ from those kept (as "file: name", the
// file a file-local one comes from), leaving out those that persist by
// design; an entry naming the fault when nothing could be kept.
std::vector<std::string> GlobalsNotAsAtProgramStart();

}  // namespace test
