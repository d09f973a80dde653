// The compile-time half of the layer rules, judged from what the compiler
// really opened rather than from the text of the includes (which a comment in
// the directive, a continued line, a macro, #include_next, #import or a file
// of another extension hides from a reader): every object's dependency list,
// which the compiler writes (-MD) and ninja keeps in its deps log, names each
// file the compile read, whatever the path it was reached by.
//
// An object of a layer's library may read the files of its own layer's
// folders and of the layers it may use (of a layer that shows its users its
// top headers alone, the platform, only the files directly in its folders),
// and any file outside the source tree (the system's headers). Every other
// object (programs, tools, tests) may read the whole tree but the files below
// such a layer's folders (the platform's backends), which only the sources of
// the backend users' folders (tests, fuzz) may.
//
//   layer_includes MANIFEST
// MANIFEST has a line per fact:
//   source DIR           the source tree
//   build DIR            the ninja build folder
//   ninja PROGRAM
//   backend-users FOLDER...
//   layer NAME top|whole FOLDER...
//   uses NAME LIBRARY...     the libraries a layer may use, the whole way down
//   object TARGET PATH       an object file and the target it is built for
// Exits 0 when every object keeps to its doors, 1 naming each file that
// breaks them, 2 when the manifest or a dependency list cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    bool topHeadersOnly = false;
    std::vector<fs::path> folders;
    std::set<std::string> uses;
};

struct Manifest {
    fs::path source;
    fs::path build;
    std::string ninja;
    std::set<std::string> backendUsers;
    std::map<std::string, Layer> layers;
    std::map<fs::path, std::string> objects;  // absolute object path -> its target
};

struct Dependencies {
    bool stale = false;
    std::vector<std::string> files;  // as the deps log holds them; the compiled source first
};

// Where a file the compiler opened lies.
struct Place {
    enum Kind { kOutsideTree, kMissing, kInTree } kind = kOutsideTree;
    fs::path relative;   // from the source root
    std::string layer;   // the layer whose folder holds it, if any
    bool below = false;  // in a subfolder of that folder
};

std::vector<std::string> Words(std::istringstream& in) {
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

bool ReadManifest(const char* path, Manifest* manifest) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "source") manifest->source = fs::weakly_canonical(Rest(fields));
        if (key == "build") manifest->build = fs::weakly_canonical(Rest(fields));
        if (key == "ninja") manifest->ninja = Rest(fields);
        if (key == "backend-users") {
            for (const std::string& folder : Words(fields)) manifest->backendUsers.insert(folder);
        }
        if (key == "layer") {
            std::string name, kind;
            fields >> name >> kind;
            Layer& layer = manifest->layers[name];
            layer.topHeadersOnly = kind == "top";
            for (const std::string& folder : Words(fields)) layer.folders.emplace_back(folder);
        }
        if (key == "uses") {
            std::string name;
            fields >> name;
            for (const std::string& used : Words(fields)) manifest->layers[name].uses.insert(used);
        }
        if (key == "object") {
            std::string target;
            fields >> target;
            manifest->objects[(manifest->build / Rest(fields)).lexically_normal()] = target;
        }
    }
    return !manifest->source.empty() && !manifest->build.empty() && !manifest->ninja.empty() &&
           !manifest->objects.empty();
}

// Reads ninja's deps log: `ninja -t deps` lists every object with the files
// its compile read. Dry run (-n), so that this reader, which runs inside a
// build of the same folder, never rewrites the logs that build writes.
bool ReadDependencies(const Manifest& manifest, std::map<fs::path, Dependencies>* dependencies) {
    // ninja is a system program: the sanitizer runtime that a sanitizer run
    // preloads into the tests is no part of it.
    const std::string command =
        "LD_PRELOAD= '" + manifest.ninja + "' -C '" + manifest.build.string() + "' -n -t deps";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    Dependencies* current = nullptr;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        const size_t header = line.rfind(": #deps ");
        if (!line.empty() && line[0] != ' ' && header != std::string::npos) {
            current = &(*dependencies)[(manifest.build / line.substr(0, header)).lexically_normal()];
            current->stale = line.find("(STALE)", header) != std::string::npos;
        } else if (current && line.rfind("    ", 0) == 0) {
            current->files.push_back(line.substr(4));
        }
    }
    return pclose(pipe) == 0;
}

class Places {
public:
    explicit Places(const Manifest& manifest) : manifest_(manifest) {}

    const Place& Of(const std::string& file) {
        auto found = cache_.find(file);
        if (found == cache_.end()) found = cache_.emplace(file, Locate(file)).first;
        return found->second;
    }

private:
    Place Locate(const std::string& file) const {
        Place place;
        std::error_code error;
        // The deps log keeps a path as the compiler named it, with its ".."
        // steps taken lexically; the real file is where the links lead.
        const fs::path real = fs::canonical(manifest_.build / file, error);
        if (error) {
            place.kind = Place::kMissing;
            return place;
        }
        const fs::path relative = real.lexically_relative(manifest_.source);
        if (relative.empty() || *relative.begin() == "..") return place;
        place.kind = Place::kInTree;
        place.relative = relative;
        for (const auto& [name, layer] : manifest_.layers) {
            for (const fs::path& folder : layer.folders) {
                const fs::path inside = relative.lexically_relative(folder);
                if (inside.empty() || *inside.begin() == "..") continue;
                place.layer = name;
                place.below = inside.has_parent_path();
            }
        }
        return place;
    }

    const Manifest& manifest_;
    std::map<std::string, Place> cache_;
};

// Why an object of `target`, whose source lies in the top folder
// `sourceTop`, may not read the file at `place`; empty when it may.
std::string Breach(const Manifest& manifest, const std::string& target, const std::string& sourceTop,
                   const Place& place) {
    if (place.kind == Place::kOutsideTree) return "";
    if (place.kind == Place::kMissing) {
        return "does not exist as named: an include that climbs out of a layer's link under its include root "
               "(\"..\") is named so; name a header by its path from the source root";
    }
    const auto layer = manifest.layers.find(target);
    const bool hidden = !place.layer.empty() && place.below && place.layer != target &&
                        manifest.layers.at(place.layer).topHeadersOnly;
    if (layer == manifest.layers.end()) {
        if (!hidden || manifest.backendUsers.count(sourceTop)) return "";
        return "is below " + place.layer + "'s top headers: only " + place.layer +
               " itself and the backend users' folders may include it";
    }
    if (place.layer.empty()) return "is in no layer's folder";
    if (place.layer == target) return "";
    if (!layer->second.uses.count(place.layer)) {
        return "belongs to " + place.layer + ", a layer " + target + " may not use";
    }
    if (hidden) return "is below " + place.layer + "'s top headers, which " + target + " may not include";
    return "";
}

// Adds a line to `breaches` for each file an object of `target` read past
// its doors; `files` is its dependency list, the compiled source first.
void JudgeObject(const Manifest& manifest, const std::string& target, const std::vector<std::string>& files,
                 Places* places, std::set<std::string>* breaches) {
    const Place& source = places->Of(files.front());
    const std::string sourceName = source.relative.empty() ? files.front() : source.relative.string();
    const std::string sourceTop = source.relative.empty() ? "" : source.relative.begin()->string();
    for (const std::string& file : files) {
        const Place& place = places->Of(file);
        const std::string problem = Breach(manifest, target, sourceTop, place);
        if (problem.empty()) continue;
        const std::string name = place.relative.empty() ? file : place.relative.string();
        breaches->insert(sourceName + " (" + target + ") reads " + name + ", which " + problem);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Manifest manifest;
    if (argc != 2 || !ReadManifest(argv[1], &manifest)) {
        std::cerr << "usage: layer_includes MANIFEST (its source and build folders, ninja, layers and objects)\n";
        return 2;
    }
    std::map<fs::path, Dependencies> dependencies;
    if (!ReadDependencies(manifest, &dependencies)) {
        std::cerr << "layer_includes: cannot read ninja's dependency lists in " << manifest.build << "\n";
        return 2;
    }
    Places places(manifest);
    std::set<std::string> breaches;
    for (const auto& [object, target] : manifest.objects) {
        const auto found = dependencies.find(object);
        if (found == dependencies.end() || found->second.stale || found->second.files.empty()) {
            std::cerr << "layer_includes: no current dependency list for " << object.string()
                      << ": build it with ninja first\n";
            return 2;
        }
        JudgeObject(manifest, target, found->second.files, &places, &breaches);
    }
    for (const std::string& breach : breaches) std::cerr << breach << "\n";
    if (!breaches.empty()) {
        std::cerr << breaches.size() << " file(s) read past the layers' doors: a layer's library may read only its "
                     "own layer's files and those of the layers below it, above the platform only its top headers "
                     "(docs/architecture.md, Layers)\n";
        return 1;
    }
    std::cout << manifest.objects.size() << " objects keep to their layers' doors\n";
    return 0;
}
