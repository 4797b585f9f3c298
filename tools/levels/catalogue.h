#pragma once
// The catalogue: twenty levels for each of the ten maps, made on several threads from one
// seed, and the C++ source the game compiles in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/generator.h"

namespace levels {

struct GenOptions {
    uint64_t seed = 1;
    int threads = 2;
    std::vector<int> maps;  // empty: all ten
    std::function<void(const std::string&)> progress;
};

// Generates the requested maps (each one twenty levels). Deterministic in the seed; the thread
// count changes only the speed. Maps not requested are left empty.
std::vector<std::vector<Level>> GenerateCatalogue(const GenOptions& options);

// The C++ source the game compiles in (src/content/levels_data.inc).
std::string WriteCatalogueSource(const std::vector<std::vector<Level>>& maps, uint64_t seed);

constexpr uint64_t kDefaultSeed = 20240611;

}  // namespace levels
