#include "LayerRules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace layers {
namespace {

// The folders whose C++ files are read.
const std::vector<std::string> kTopFolders = {"engine", "framework", "game", "tools",
                                              "tests",  "bench",     "fuzz", "content"};
const std::vector<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};

// A folder and the folders its files may include. The longest matching prefix decides.
struct Zone {
    std::string prefix;
    std::vector<std::string> sees;
    // Tests and benchmarks of the engine use its internal headers, and so see the libraries
    // those headers include; they still may not include such a library themselves.
    bool whiteBox = false;
};

const std::vector<Zone> kZones = {
    {"engine/", {"engine/"}},
    {"framework/", {"framework/", "engine/"}},
    {"game/", {"game/", "framework/", "engine/"}},
    // Programs and fuzz targets are built on the whole game; a fuzz target's scratch folder
    // is the tests' own.
    {"tools/", {"tools/", "game/", "framework/", "engine/"}},
    {"fuzz/", {"game/", "framework/", "engine/", "tests/fixtures/"}},
    {"bench/", {"game/", "framework/", "engine/", "tests/fixtures/"}, true},
    // Each suite sees its own layer and those below (tests/CMakeLists.txt links the same).
    {"tests/engine/", {"engine/", "tests/engine/", "tests/fixtures/"}, true},
    {"tests/framework/", {"framework/", "engine/", "tests/framework/", "tests/fixtures/"}},
    {"tests/game/",
     {"game/", "framework/", "engine/", "tests/game/", "tests/framework/", "tests/fixtures/"}},
    {"tests/tools/",
     {"tools/", "game/", "framework/", "engine/", "tests/tools/", "tests/fixtures/"}},
    {"tests/fixtures/", {"engine/", "tests/fixtures/"}, true},
    // They run the built program, and read where the scene puts its buttons through the
    // engine's loader (linking the game only for the components the scene names).
    {"tests/e2e/", {"engine/", "tests/fixtures/"}},
    // Reads the source tree; it links no layer (its scratch folders need none).
    {"tests/layers/", {"tests/layers/", "tests/fixtures/"}},
    {"content/", {}},
};

// Inside a layer the folders ("rooms") stack too: a room includes its own files and those of
// rooms on a lower floor, never one on its own floor or above. A room missing here is an error,
// so a new folder is given its place on purpose.
struct Floors {
    std::string layer;                             // "engine/"
    std::vector<std::vector<std::string>> floors;  // lowest first
};

const std::vector<Floors> kFloors = {
    {"engine/",
     {{"routine"},
      {"core"},
      {"resources", "tween", "physics"},
      {"render", "audio"},
      {"app"},
      {"ui"},
      {"services"}}},
    {"game/",
     {{"model", "adapters"}, {"startup"}, {"panels", "play", "camera", "sound"}, {"levelcheck"}}},
};

// A room's headers under "internal/" serve that room alone (and the white-box suites that
// test it); everything else reaches the room through the headers beside them.
const std::string kInternal = "internal/";

// A third-party library: the include names it owns (a folder such as "AL/" or the start
// of a name such as "SDL") and the places it may be included from.
struct Library {
    std::string name;
    std::vector<std::string> headers;
    std::vector<std::string> homes;
    // Its types appear in our own public headers (vectors, JSON values), so reaching it
    // through one of them is no fault; only including it directly is checked.
    bool handedOn = false;
};

// Tried in order: the more specific names first.
const std::vector<Library> kLibraries = {
    {"Bullet",
     {"btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/", "BulletSoftBody/",
      "bullet/"},
     {"engine/physics/"}},
    {"SDL_ttf", {"SDL_ttf.h", "SDL2/SDL_ttf.h"}, {"engine/ui/FontRasterizer.cpp"}},
    {"SDL", {"SDL", "SDL2/"}, {"engine/app/", "engine/ui/FontRasterizer.cpp"}},
    // The browser's platform layer: one folder, one file.
    {"emscripten", {"emscripten"}, {"engine/app/WebPlatform.cpp"}},
    {"OpenGL", {"epoxy/", "GL/", "GLES2/", "GLES3/", "KHR/"}, {"engine/render/"}},
    {"OpenAL", {"AL/"}, {"engine/audio/"}},
    // Only to keep the sound libraries' own messages off standard error.
    {"ALSA", {"alsa/"}, {"engine/audio/"}},
    {"stb", {"stb/", "stb_"}, {"engine/render/"}},
    {"Tweeny", {"tweeny/"}, {"engine/tween/"}},
    {"libunibreak", {"linebreak.h", "linebreakdef.h", "wordbreak.h"}, {"engine/ui/LineBreak.cpp"}},
    {"pugixml", {"pugixml.hpp", "pugiconfig.hpp"}, {"framework/storage/"}},
    {"mbed TLS", {"mbedtls/", "psa/"}, {"framework/storage/"}},
    // The level checker's library reads and writes the content's data files as the tools do;
    // the game itself reads JSON only through the engine.
    {"nlohmann-json",
     {"nlohmann/"},
     {"engine/", "game/levelcheck/", "tools/", "tests/", "bench/", "fuzz/"},
     true},
    {"GoogleTest", {"gtest/", "gmock/"}, {"tests/"}},
    {"Google Benchmark", {"benchmark/"}, {"bench/"}},
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "a/, b/ and c/"; "nothing" for an empty list.
std::string ListText(const std::vector<std::string>& items) {
    if (items.empty()) return "nothing";
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

const Zone* ZoneOf(const std::string& file) {
    const Zone* best = nullptr;
    for (const Zone& zone : kZones)
        if (StartsWith(file, zone.prefix) && (!best || zone.prefix.size() > best->prefix.size()))
            best = &zone;
    return best;
}

const Library* LibraryOf(const std::string& includeName) {
    for (const Library& library : kLibraries)
        for (const std::string& header : library.headers)
            if (StartsWith(includeName, header)) return &library;
    return nullptr;
}

bool AtHome(const std::string& file, const Library& library) {
    return std::any_of(library.homes.begin(), library.homes.end(),
                       [&](const std::string& home) { return StartsWith(file, home); });
}

// "engine/ui/" for "engine/ui/Canvas.cpp"; empty for a file at a layer's top or outside one.
std::string RoomOf(const std::string& file) {
    const size_t first = file.find('/');
    if (first == std::string::npos) return "";
    const size_t second = file.find('/', first + 1);
    if (second == std::string::npos) return "";
    return file.substr(0, second + 1);
}

const Floors* FloorsOf(const std::string& file) {
    for (const Floors& floors : kFloors)
        if (StartsWith(file, floors.layer)) return &floors;
    return nullptr;
}

// The floor of a room ("engine/ui/"), or -1 when the layer does not list it.
int FloorOf(const Floors& floors, const std::string& room) {
    const std::string name =
        room.substr(floors.layer.size(), room.size() - floors.layer.size() - 1);
    for (size_t i = 0; i < floors.floors.size(); ++i)
        for (const std::string& listed : floors.floors[i])
            if (listed == name) return static_cast<int>(i);
    return -1;
}

// "routine < core < resources, tween, physics < ..."
std::string OrderText(const Floors& floors) {
    std::string text;
    for (size_t i = 0; i < floors.floors.size(); ++i) {
        if (i > 0) text += " < ";
        for (size_t j = 0; j < floors.floors[i].size(); ++j)
            text += (j > 0 ? ", " : "") + floors.floors[i][j];
    }
    return text;
}

bool IsInternal(const std::string& file) {
    const std::string room = RoomOf(file);
    return !room.empty() && StartsWith(file.substr(room.size()), kInternal);
}

struct Include {
    int line;
    std::string name;
    bool angle;
};

std::vector<Include> ReadIncludes(const fs::path& path) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, kInclude))
            includes.push_back({line, match[2].str(), match[1].str() == "<"});
    }
    return includes;
}

class Tree {
public:
    explicit Tree(const fs::path& root) {
        for (const std::string& top : kTopFolders) {
            if (!fs::is_directory(root / top)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
                if (!entry.is_regular_file()) continue;
                const std::string ext = entry.path().extension().string();
                if (std::find(kExtensions.begin(), kExtensions.end(), ext) == kExtensions.end())
                    continue;
                m_files[fs::relative(entry.path(), root).generic_string()] =
                    ReadIncludes(entry.path());
            }
        }
    }

    std::vector<Violation> Check() {
        std::vector<Violation> found;
        for (const auto& [file, includes] : m_files) {
            const Zone* zone = ZoneOf(file);
            if (!zone) {
                found.push_back({file, 0, "undeclared",
                                 "no layer is declared for this folder; declare the layers it "
                                 "sees in tests/layers/LayerRules.cpp"});
                continue;
            }
            if (const Floors* floors = FloorsOf(file);
                floors && !RoomOf(file).empty() && FloorOf(*floors, RoomOf(file)) < 0) {
                found.push_back({file, 0, "undeclared",
                                 RoomOf(file) + " has no place in the inner order of " +
                                     floors->layer + " (" + OrderText(*floors) +
                                     "); give it a floor in tests/layers/LayerRules.cpp"});
                continue;
            }
            for (const Include& include : includes) CheckInclude(file, *zone, include, found);
        }
        std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
            return std::tie(a.file, a.line, a.detail) < std::tie(b.file, b.line, b.detail);
        });
        return found;
    }

private:
    void CheckInclude(const std::string& file, const Zone& zone, const Include& include,
                      std::vector<Violation>& found) {
        const std::optional<std::string> target = Resolve(file, include);
        if (!target) {
            const Library* library = LibraryOf(include.name);
            if (library && !AtHome(file, *library))
                found.push_back({file, include.line, "library",
                                 Misplaced(*library) + "<" + include.name + ">"});
            return;
        }
        const bool seen = std::any_of(zone.sees.begin(), zone.sees.end(),
                                      [&](const std::string& s) { return StartsWith(*target, s); });
        if (!seen) {
            found.push_back(
                {file, include.line, "layer",
                 zone.prefix + " may include " + ListText(zone.sees) + " only, not " + *target});
            return;
        }
        const std::string room = RoomOf(file);
        const std::string targetRoom = RoomOf(*target);
        if (IsInternal(*target) && room != targetRoom && !zone.whiteBox) {
            found.push_back({file, include.line, "internal",
                             *target + " is internal to " + targetRoom +
                                 "; use the headers beside " + kInternal + " instead"});
            return;
        }
        if (const Floors* floors = FloorsOf(file);
            floors && room != targetRoom && StartsWith(*target, floors->layer)) {
            const int from = FloorOf(*floors, room);
            const int to = FloorOf(*floors, targetRoom);
            if (from >= 0 && to >= from) {
                found.push_back({file, include.line, "floor",
                                 room + " may not include " + *target + ", which is " +
                                     (to == from ? "on its own floor" : "above it") + " (" +
                                     floors->layer + ": " + OrderText(*floors) + ")"});
                return;
            }
        }
        if (zone.whiteBox) return;
        for (const auto& [library, origin] : HandedOn(*target))
            if (!AtHome(file, *library))
                found.push_back({file, include.line, "library",
                                 Misplaced(*library) + *target + " hands on <" + origin + ">"});
    }

    static std::string Misplaced(const Library& library) {
        return library.name + " belongs in " + ListText(library.homes) + " only, not here: ";
    }

    // The file an include names, as the compiler finds it: beside the including file, then
    // from the root, then (for suites, which add tests/ to their path) from tests/.
    std::optional<std::string> Resolve(const std::string& file, const Include& include) const {
        std::vector<fs::path> candidates;
        if (!include.angle) candidates.push_back(fs::path(file).parent_path() / include.name);
        candidates.push_back(include.name);
        if (StartsWith(file, "tests/")) candidates.push_back(fs::path("tests") / include.name);
        for (const fs::path& candidate : candidates) {
            const std::string normal = candidate.lexically_normal().generic_string();
            if (m_files.count(normal)) return normal;
        }
        return std::nullopt;
    }

    // The private libraries a file hands on to whoever includes it, each with the include
    // name it was first reached by. Only a file at the library's home hands it on: the first
    // file outside it is the fault, reported once there and not again at each includer.
    const std::map<const Library*, std::string>& HandedOn(const std::string& file) {
        if (auto done = m_handedOn.find(file); done != m_handedOn.end()) return done->second;
        auto& result = m_handedOn[file];  // empty while in progress: include cycles end here
        std::map<const Library*, std::string> collected;
        for (const Include& include : m_files.at(file)) {
            if (const std::optional<std::string> target = Resolve(file, include)) {
                for (const auto& entry : HandedOn(*target))
                    if (AtHome(file, *entry.first)) collected.insert(entry);
            } else if (const Library* library = LibraryOf(include.name);
                       library && !library->handedOn && AtHome(file, *library)) {
                collected.emplace(library, include.name);
            }
        }
        result = std::move(collected);
        return result;
    }

    std::map<std::string, std::vector<Include>> m_files;
    std::map<std::string, std::map<const Library*, std::string>> m_handedOn;
};

}  // namespace

std::string Violation::Text() const {
    return file + (line > 0 ? ":" + std::to_string(line) : "") + ": [" + rule + "] " + detail;
}

std::vector<Violation> LayerRules::Check(const fs::path& root) {
    return Tree(root).Check();
}

}  // namespace layers
