/*
 * Saves, loads and removes the list of entries an install wrote into a folder that was already
 * there, one file per game in the user's configuration folder. WriteManifest encodes the folder
 * and each entry as NUL-terminated records and replaces the file in a single step. ReadManifest
 * decodes them and returns nothing for a file it cannot read or parse, so a caller then acts as if
 * no list existed.
 */
#include "tools/launcher/core/install_manifest.h"

#include "platform/safe_file.h"
#include "platform/user_dirs.h"

#include <cerrno>
#include <cstdio>

namespace launcher {
namespace fs = std::filesystem;
namespace {

// Paths may hold any byte but NUL, so the records are NUL-terminated: the
// folder, then per entry its kind ('d' folder, 'f' anything else), whether the
// install created it ('1' or '0') and its path relative to the folder.
constexpr uint64_t kMaxManifestBytes = 64 << 20;

}  // namespace

fs::path ManifestPath(std::string_view instDir) {
    // The file is named after instDir, so each game keeps its own list.
    return platform::UserConfigDir() / "aerial-launcher" / (std::string(instDir) + ".files");
}

std::error_code WriteManifest(std::string_view instDir, const InstallManifest& manifest) {
    std::string data = manifest.folder.string();
    data += '\0';
    for (const CopyReport::Entry& entry : manifest.entries) {
        data += entry.folder ? 'd' : 'f';
        data += entry.created ? '1' : '0';
        data += entry.path.string();
        data += '\0';
    }
    const fs::path path = ManifestPath(instDir);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return error;
    // errno is cleared so that a failure which sets no errno reports EIO rather than a stale
    // value.
    errno = 0;
    if (platform::WriteFileAtomically(path.string(), {reinterpret_cast<const uint8_t*>(data.data()), data.size()})) {
        return {};
    }
    return std::error_code(errno ? errno : EIO, std::generic_category());
}

std::optional<InstallManifest> ReadManifest(std::string_view instDir) {
    const platform::FilePtr file = platform::OpenRegularFile(ManifestPath(instDir).string(), kMaxManifestBytes);
    if (!file) return std::nullopt;
    std::string data;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) data.append(chunk, got);
    // A file that does not end in NUL is cut short and is rejected rather than partly read. An
    // empty file lacks even the folder record.
    if (std::ferror(file.get()) || data.empty() || data.back() != '\0') return std::nullopt;

    InstallManifest manifest;
    size_t start = 0;
    for (size_t end; (end = data.find('\0', start)) != std::string::npos; start = end + 1) {
        const std::string_view record(data.data() + start, end - start);
        if (start == 0) {
            manifest.folder = std::string(record);
            continue;
        }
        // Each entry needs a kind, a flag and at least one path byte. One bad record discards the
        // whole list.
        if (record.size() < 3 || (record[0] != 'd' && record[0] != 'f') || (record[1] != '0' && record[1] != '1')) {
            return std::nullopt;
        }
        manifest.entries.push_back({fs::path(std::string(record.substr(2))), record[0] == 'd', record[1] == '1'});
    }
    return manifest;
}

void DeleteManifest(std::string_view instDir) {
    std::error_code error;
    // The error is ignored, because a manifest that is already missing is the wanted state.
    fs::remove(ManifestPath(instDir), error);
}

}  // namespace launcher
