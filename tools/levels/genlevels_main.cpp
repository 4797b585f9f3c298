// tessadot-genlevels: writes the level and hint catalogue that the game compiles in.
//
//   tessadot-genlevels [--seed N] [--threads T] [--maps 0,4,9] [-o FILE]
//   tessadot-genlevels --check FILE     regenerate and compare with FILE
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "catalogue.h"

namespace {

// Returns 2 so that main can end with the result of this call. The status stays distinct from 1,
// which main gives for a file that cannot be read, cannot be written or differs.
int Usage(const char* why) {
    std::cerr << "tessadot-genlevels: " << why << "\n"
              << "usage: tessadot-genlevels [--seed N] [--threads T] [--maps M,M,...] "
                 "[-o FILE | --check FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    levels::GenOptions opt;
    opt.seed = levels::kDefaultSeed;
    opt.threads = 2;
    std::string outPath, checkPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i itself, so the loop's own step then lands on the next option. An option at
        // the very end of the command line gets nullptr.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--seed" || a == "--threads" || a == "--maps" || a == "-o" || a == "--check") {
            const char* v = value();
            if (!v) return Usage(("missing value after " + a).c_str());
            char* end = nullptr;
            if (a == "--seed") {
                opt.seed = std::strtoull(v, &end, 10);
                // strtoull leaves end at the first character it did not use, so 12x is refused
                // because end rests on the x.
                if (*end) return Usage("--seed takes a whole number");
            } else if (a == "--threads") {
                opt.threads = static_cast<int>(std::strtol(v, &end, 10));
                if (*end || opt.threads < 1) return Usage("--threads takes a positive number");
            } else if (a == "--maps") {
                std::stringstream ss(v);
                // Splits at the commas and checks each number by itself: 0,4,9 pushes 0, 4 and 9.
                for (std::string item; std::getline(ss, item, ',');) {
                    const long m = std::strtol(item.c_str(), &end, 10);
                    if (*end || m < 0 || m >= levels::kMapCount)
                        return Usage("--maps takes map numbers 0 to 9");
                    opt.maps.push_back(static_cast<int>(m));
                }
            } else if (a == "-o") {
                outPath = v;
            } else {
                checkPath = v;
            }
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    // Maps that are not requested stay empty in the catalogue, so a partial run could not be
    // compared with a full stored file.
    if (!checkPath.empty() && !opt.maps.empty())
        return Usage("--check compares the whole catalogue; drop --maps");
    // Progress goes to stderr because stdout may carry the generated source when no -o is given.
    opt.progress = [](const std::string& line) { std::cerr << line << "\n"; };
    const auto catalogue = levels::GenerateCatalogue(opt);
    const std::string text = levels::WriteCatalogueSource(catalogue, opt.seed);
    if (!checkPath.empty()) {
        // Binary mode keeps line ends as stored, so the comparison is byte for byte and agrees
        // with the binary write below. The seed must be the one the stored file was made with.
        std::ifstream in(checkPath, std::ios::binary);
        if (!in) {
            std::cerr << "tessadot-genlevels: cannot read " << checkPath << "\n";
            return 1;
        }
        std::stringstream stored;
        stored << in.rdbuf();
        if (stored.str() != text) {
            std::cerr << "tessadot-genlevels: " << checkPath
                      << " differs from a fresh generation; regenerate it\n";
            return 1;
        }
        std::cerr << checkPath << " matches a fresh generation\n";
        return 0;
    }
    if (outPath.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream out(outPath, std::ios::binary);
    out << text;
    // A stream that failed to open also refuses the text, so this one test covers both cases.
    if (!out) {
        std::cerr << "tessadot-genlevels: cannot write " << outPath << "\n";
        return 1;
    }
    std::cerr << "wrote " << outPath << "\n";
    return 0;
}
