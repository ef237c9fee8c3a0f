#pragma once
// The layer rule of the source tree, read from the include graph.
//
// Includes are written from the repository's root ("engine/core/World.h"), so one include
// root serves every layer and the compiler cannot refuse an upward include by itself. This
// reads every C++ file's includes instead and checks two things:
//   - a folder includes only its own layer and the layers below it (engine < framework <
//     game; tools, tests, benchmarks and fuzz targets by the layers they declare);
//   - inside a layer, a folder ("room") includes only rooms on a lower floor of that layer's
//     order (engine: routine < core < ... < services), and a room's internal/ headers are
//     included from that room alone (and the white-box suites);
//   - a third-party library is included only where it belongs (Bullet inside
//     engine/physics, SDL inside engine/app, ...), also when a header of ours hands it on:
//     including a header that includes a library counts as including the library.
// The tables are in LayerRules.cpp; tests/CMakeLists.txt links each suite to the same
// layers its folder declares here.

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Violation {
    std::string file;  // relative to the root, with '/'
    int line = 0;      // 1-based; 0 when the whole file is at fault
    std::string rule;  // "layer", "floor", "internal", "library" or "undeclared"
    std::string detail;

    // "file:line: [rule] detail", the form compilers use, so editors can jump to it.
    std::string Text() const;
};

class LayerRules {
public:
    // Every violation in the tree under root, sorted by file and line.
    static std::vector<Violation> Check(const std::filesystem::path& root);
};

}  // namespace layers
