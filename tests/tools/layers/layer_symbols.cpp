// The link-time half of the layer rules: a layer's library may need only
// symbols that its own layer, the layers below it or the system define. The
// layers are static archives resolved together at the final link, so a
// function of a higher layer declared by hand in a lower one would link into
// the game unseen; this check reads every archive's symbols with nm and
// names each symbol a library needs that only libraries it may not use define.
//
//   layer_symbols MANIFEST
// MANIFEST has a line per library: its name, its archive, and the names of
// the libraries it may use (its own links and theirs, the whole way down).
// Exits 0 when every library keeps to its layers, 1 naming the breaches, 2
// when the manifest or an archive cannot be read.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Library {
    std::string name;
    std::string archive;
    std::set<std::string> mayUse;
    std::set<std::string> defined;
    std::map<std::string, std::string> needed;  // symbol -> the archive member that needs it
};

bool ReadManifest(const char* path, std::vector<Library>* libraries) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Library library;
        if (!(words >> library.name >> library.archive)) continue;
        for (std::string used; words >> used;) library.mayUse.insert(used);
        libraries->push_back(std::move(library));
    }
    return !libraries->empty();
}

// Reads the external symbols of the library's archive: what it defines and
// what it needs from elsewhere (weak references, which the link does not
// need resolved, are left out).
bool ReadSymbols(Library* library) {
    // nm is a system program: the sanitizer runtime that a sanitizer run
    // preloads into the tests is no part of it.
    const std::string command = "LD_PRELOAD= nm -P -g '" + library->archive + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string member;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line.back() == ':') {
            member = line.substr(0, line.size() - 1);
            continue;
        }
        std::istringstream fields(line);
        std::string symbol, type;
        if (!(fields >> symbol >> type)) continue;
        if (type == "U") {
            library->needed.emplace(symbol, member);
        } else if (type != "w" && type != "v") {
            library->defined.insert(symbol);
        }
    }
    return pclose(pipe) == 0;
}

std::string Readable(const std::string& symbol) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    std::string text = status == 0 && demangled ? demangled : symbol;
    std::free(demangled);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Library> libraries;
    if (argc != 2 || !ReadManifest(argv[1], &libraries)) {
        std::cerr << "usage: layer_symbols MANIFEST (a line per library: name, archive, the libraries it may use)\n";
        return 2;
    }
    for (Library& library : libraries) {
        if (!ReadSymbols(&library)) {
            std::cerr << "layer_symbols: cannot read the symbols of " << library.archive << "\n";
            return 2;
        }
    }
    int breaches = 0;
    for (const Library& library : libraries) {
        for (const auto& [symbol, member] : library.needed) {
            if (library.defined.count(symbol)) continue;  // another of its own files defines it
            std::vector<std::string> definers;
            bool allowed = false;
            for (const Library& other : libraries) {
                if (&other == &library || !other.defined.count(symbol)) continue;
                if (library.mayUse.count(other.name)) allowed = true;
                definers.push_back(other.name);
            }
            if (allowed || definers.empty()) continue;
            std::cerr << library.name << " (" << member << ") needs " << Readable(symbol) << ", which only";
            for (const std::string& definer : definers) std::cerr << " " << definer;
            std::cerr << " define" << (definers.size() == 1 ? "s" : "") << "\n";
            ++breaches;
        }
    }
    if (breaches > 0) {
        std::cerr << breaches << " symbol(s) break the layer rule: a layer's library may use only its own layer and "
                     "the layers below it, never a layer above (docs/architecture.md, Layers)\n";
        return 1;
    }
    std::cout << libraries.size() << " libraries keep to their layers\n";
    return 0;
}
