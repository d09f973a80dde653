#pragma once
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace test {

// Stops the engine's log: the whole name is cleared, as at program start, not
// only its first byte (the reset check compares every byte).
inline void StopLogging() { std::fill(std::begin(logFileName), std::end(logFileName), '\0'); }

// Points the engine's log at a file of its own while it lives.
class LogCapture {
public:
    LogCapture() { std::snprintf(logFileName, sizeof logFileName, "%s", path.c_str()); }
    ~LogCapture() { StopLogging(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far, and from now on nothing of it.
    std::string Take() {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::remove(path.c_str());
        return text.str();
    }

private:
    TempDir dir;
    std::string path = dir.file("engine.log");
};

}  // namespace test
