#include "tests/support/program_start_state.h"

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

namespace test {
namespace {

// What keeps its value across the resets on purpose (the list in
// engine/startup/engine_state.h), and why. An entry names the variable as
// GlobalsNotAsAtProgramStart does, or the start of its name.
struct Persisting {
    const char* name;
    const char* reason;
};
constexpr Persisting kPersisting[] = {
    {"kag_archive.cpp: (anonymous namespace)::kagArchiveState",
     "the archive index cache: still true for the same files; the texture list's start empties it"},
    {"archive_prefetch.cpp: (anonymous namespace)::prefetch",
     "the archive prefetch's workers, kept for the next prefetch, and their lock; each prefetch ended when the texture list starts"},
    {"sound_pack.cpp: KsdPackIndex(",
     "the sound packs' index cache: an index serves only while its file keeps the version it was read in"},
    {"sound_thread.cpp: (anonymous namespace)::soundQueueChanged",
     "the sound thread's condition variable, whose waits leave their counts in it"},
    {"vertex_shader.cpp: (anonymous namespace)::vertexShaderState",
     "the compiled vertex programs, emptied when the vertex shader layer starts"},
    {"battle_assets.cpp: (anonymous namespace)::StageRecipeOf(int)::kStages",
     "a constant table, built on its first use"},
    {"shader_fragments.cpp: (anonymous namespace)::Tables()::tables", "constant tables, built on their first use"},
    {"frame_trace.cpp: (anonymous namespace)::trace", "the developer's frame trace, switched on for the program's run"},
    {"data_files.cpp: FirstLookAtDataFile(", "once per file for the life of the process, by contract (data_files.h)"},
    {"data_files.cpp: ReportUnusableDataFile(", "once per file for the life of the process, by contract"},
    {"data_files.cpp: (anonymous namespace)::PendingBox()::box", "the one box of the process, by contract"},
    {"device_text.cpp: GetFormatName(gpu::D3DFORMAT)::name", "the text last handed out, which callers copy"},
    {"image.cpp: (anonymous namespace)::imageErrorText", "the text last handed out, which callers copy"},
    {"image.cpp: (anonymous namespace)::susieErrorText", "the text last handed out, which callers copy"},
    {"net_exchange_state.cpp: (anonymous namespace)::UnusedTag()::entropy", "the system's entropy source, opened once"},
};

// One variable as the program started with it.
struct KeptVariable {
    std::string name;  // "file: name"
    const unsigned char* address;
    std::vector<unsigned char> bytes;
};

bool SameAsAtStart(const KeptVariable& variable) {
    return std::memcmp(variable.address, variable.bytes.data(), variable.bytes.size()) == 0;
}

std::vector<KeptVariable> kept;
std::string keepFailure = "KeepProgramStartState was not called before the tests";

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                       &std::free);
    return status == 0 && plain ? plain.get() : name;
}

bool PersistsByDesign(const std::string& name) {
    for (const Persisting& entry : kPersisting)
        if (name.starts_with(entry.name)) return true;
    return false;
}

// The variables of the game's and the engine's libraries as the build listed
// them (nm over their archives): a global by its name, a file-local one by
// its object's source file and name ("file.cpp name").
struct LayerSymbols {
    std::set<std::string> globals;
    std::set<std::string> locals;
};

// nm's types of the symbols that may be variables. A global is in .bss or
// .data (B, D), or, when every file that uses it may define it (an inline
// variable, a static of an inline function, a template's static member), a
// unique global (u, GCC) or a weak object or symbol (V, v, W: clang, or GCC
// without unique globals); which of them are writable variables the
// program's own symbol table tells. A file-local one is in .bss or .data
// (b, d).
constexpr const char* kGlobalDataTypes = "BDuVvW";
constexpr const char* kLocalDataTypes = "bd";

bool ReadLayerSymbols(LayerSymbols* symbols) {
    std::ifstream in(STATE_SYMBOLS_FILE);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string where, type, name;
        if (!(fields >> where >> type >> name) || type.size() != 1) continue;
        const bool global = std::string_view(kGlobalDataTypes).find(type[0]) != std::string_view::npos;
        if (!global && std::string_view(kLocalDataTypes).find(type[0]) == std::string_view::npos) continue;
        // where: "archive:member.o:address"
        const size_t addressColon = where.rfind(':');
        const size_t memberColon = addressColon == std::string::npos ? std::string::npos
                                                                      : where.rfind(':', addressColon - 1);
        if (memberColon == std::string::npos) continue;
        std::string member = where.substr(memberColon + 1, addressColon - memberColon - 1);
        if (member.size() > 2 && member.ends_with(".o")) member.resize(member.size() - 2);
        if (global)
            symbols->globals.insert(name);
        else
            symbols->locals.insert(member + " " + name);
    }
    return true;
}

// Names the compiler makes for its own tables and once-flags, not state.
bool CompilerMade(std::string_view name) {
    return name.starts_with("_ZTV") || name.starts_with("_ZTI") || name.starts_with("_ZTS") ||
           name.starts_with("_ZGV");
}

uintptr_t LoadBias() {
    uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;
            return 1;  // the first entry is the program itself
        },
        &bias);
    return bias;
}

// The program file mapped for reading, unmapped when it goes.
class MappedProgram {
public:
    MappedProgram() {
        const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info {};
        if (fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(sizeof(Elf64_Ehdr))) {
            void* at = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (at != MAP_FAILED) {
                data_ = static_cast<const unsigned char*>(at);
                size_ = static_cast<size_t>(info.st_size);
            }
        }
        close(fd);
    }
    ~MappedProgram() {
        if (data_) munmap(const_cast<unsigned char*>(data_), size_);
    }
    MappedProgram(const MappedProgram&) = delete;
    MappedProgram& operator=(const MappedProgram&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

std::string KeepFrom(const MappedProgram& program, const LayerSymbols& symbols) {
    if (!program.data()) return "cannot map /proc/self/exe";
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(program.data());
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
        header->e_shoff + size_t{header->e_shnum} * sizeof(Elf64_Shdr) > program.size())
        return "the program is not a 64-bit ELF file";
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(program.data() + header->e_shoff);
    const Elf64_Shdr* table = nullptr;
    for (int i = 0; i < header->e_shnum; ++i)
        if (sections[i].sh_type == SHT_SYMTAB) table = &sections[i];
    if (!table || table->sh_link >= header->e_shnum) return "the program has no symbol table (stripped?)";
    const Elf64_Shdr& names = sections[table->sh_link];
    if (table->sh_offset + table->sh_size > program.size() || names.sh_offset + names.sh_size > program.size())
        return "the program's symbol table lies outside the file";
    const auto* entries = reinterpret_cast<const Elf64_Sym*>(program.data() + table->sh_offset);
    const size_t count = table->sh_size / sizeof(Elf64_Sym);
    const char* text = reinterpret_cast<const char*>(program.data() + names.sh_offset);
    const uintptr_t bias = LoadBias();

    std::string file;  // the source of the file-local symbols that follow
    for (size_t i = 0; i < count; ++i) {
        const Elf64_Sym& symbol = entries[i];
        if (symbol.st_name >= names.sh_size) continue;
        const char* name = text + symbol.st_name;
        if (ELF64_ST_TYPE(symbol.st_info) == STT_FILE) {
            file = name;
            continue;
        }
        if (ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT || symbol.st_size == 0 || CompilerMade(name)) continue;
        if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= header->e_shnum) continue;
        const Elf64_Shdr& section = sections[symbol.st_shndx];
        const bool writable = (section.sh_flags & SHF_ALLOC) && (section.sh_flags & SHF_WRITE) &&
                              !(section.sh_flags & SHF_TLS);
        if (!writable) continue;
        const bool local = ELF64_ST_BIND(symbol.st_info) == STB_LOCAL;
        const bool ours = local ? symbols.locals.count(file + " " + name) > 0 : symbols.globals.count(name) > 0;
        if (!ours) continue;
        KeptVariable variable;
        variable.name = (local ? file + ": " : std::string()) + Demangle(name);
        variable.address = reinterpret_cast<const unsigned char*>(bias + symbol.st_value);
        variable.bytes.assign(variable.address, variable.address + symbol.st_size);
        kept.push_back(std::move(variable));
    }
    return kept.empty() ? "no variable of the game's or the engine's libraries found in the program" : "";
}

}  // namespace

void KeepProgramStartState() {
    kept.clear();
    LayerSymbols symbols;
    if (!ReadLayerSymbols(&symbols)) {
        keepFailure = std::string("cannot read the list of the layers' symbols ") + STATE_SYMBOLS_FILE;
        return;
    }
    const MappedProgram program;
    keepFailure = KeepFrom(program, symbols);
}

std::vector<std::string> GlobalsNotAsAtProgramStart() {
    if (!keepFailure.empty()) return {keepFailure};
    std::vector<std::string> changed;
    for (const KeptVariable& variable : kept) {
        if (PersistsByDesign(variable.name)) continue;
        if (!SameAsAtStart(variable)) changed.push_back(variable.name);
    }
    return changed;
}

}  // namespace test
