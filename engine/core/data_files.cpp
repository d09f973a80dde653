#include "engine/core/data_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/application.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// One file has one path however the game names it; another folder's file of
// the same name is another file.
std::string DataFilePath(std::string_view name) {
    std::error_code ignored;
    return std::filesystem::absolute(platform::ResolvePath(name), ignored).string();
}

// Whether `path` is new to `paths`, which it then joins.
bool FirstTime(std::set<std::string, std::less<>>& paths, const std::string& path) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    return paths.emplace(path).second;
}

// The box of the first data file that cannot be used, until the frame pump
// shows it: one box tells a player that the data set needs mending, and a
// box for every file of a missing set would only hold the game up longer.
struct DataFileBox {
    std::mutex mutex;
    std::string text;
    bool taken = false;  // a file has been reported: later ones get no box
    DataFileBoxMoment moment = nullptr;
};

DataFileBox& PendingBox() {
    static DataFileBox box;
    return box;
}

}  // namespace

std::string DatagenCommand(const std::string& programFolder, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(programFolder) / "datagen";
    std::error_code error;
    const fs::file_status status = fs::status(beside, error);
    if (fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none) {
        return beside.string() + " " + dataFolder;
    }
    return "build/bin/datagen " + dataFolder + " (in the game's source tree, after ./scripts/build.sh)";
}

void ReportUnusableDataFile(std::string_view name, std::string_view why) {
    static std::set<std::string, std::less<>> reported;
    const std::string path = DataFilePath(name);
    if (!FirstTime(reported, path)) return;
    const std::string folder = platform::ProgramFolder();
    // One line on standard error; the box, which does not wrap its text,
    // takes the same words a clause a line.
    const std::string command = DatagenCommand(folder, folder);
    const size_t note = std::min(command.find(" ("), command.size());
    const std::string clauses[] = {path + " " + std::string(why) + ".",
                                   "Put the game's data files in " + folder + ",",
                                   "or write the placeholder data there with:", command.substr(0, note),
                                   command.substr(std::min(note + 1, command.size()))};
    std::string line, box;
    for (const std::string& clause : clauses) {
        if (clause.empty()) continue;
        line += (line.empty() ? "" : " ") + clause;
        box += (box.empty() ? "" : "\n") + clause;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    DataFileBox& pending = PendingBox();
    const std::lock_guard lock(pending.mutex);
    if (!pending.taken) pending.text = std::move(box);
    pending.taken = true;
}

void ShowDataFileBox() {
    DataFileBox& pending = PendingBox();
    std::string text;
    {
        const std::lock_guard lock(pending.mutex);
        if (pending.moment && !pending.moment()) return;
        text.swap(pending.text);
    }
    if (!text.empty() && windowHandle) platform::ShowUtf8MessageBox("Error", text.c_str());
}

void SetDataFileBoxMoment(DataFileBoxMoment moment) {
    DataFileBox& pending = PendingBox();
    const std::lock_guard lock(pending.mutex);
    pending.moment = moment;
}

bool FirstLookAtDataFile(std::string_view name) {
    static std::set<std::string, std::less<>> looked;
    return FirstTime(looked, DataFilePath(name));
}

std::string DataFileOpenFailure(int error) {
    if (error == ENOENT) return "is missing";
    if (error == EINVAL) return "is not a regular file";
    return std::string("cannot be opened (") + std::strerror(error) + ")";
}
