#pragma once
// The generator's random source: the same seed gives the same numbers on every machine and
// standard library, because every draw and shuffle is our own integer code (a splitmix64
// stream), never a library distribution.
#include <cstdint>
#include <utility>
#include <vector>

namespace levels {

// How a bounded draw is made. The committed catalogue was made with kModulo (the remainder of
// one 64-bit number, a bias too small to matter there) and stays byte for byte as it is; the
// boards made on the device use kExact, which rejects the few numbers that would tilt it.
enum class Draw { kModulo, kExact };

class Random {
  public:
    explicit Random(uint64_t seed, Draw draw = Draw::kExact) : state_(seed), draw_(draw) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number from 0 to n - 1 (n > 0).
    int Below(int n) {
        const uint64_t bound = static_cast<uint64_t>(n);
        uint64_t x = Next();
        if (draw_ == Draw::kExact) {
            // 2^64 mod n numbers at the bottom would make the low remainders likelier.
            const uint64_t reject = (0 - bound) % bound;
            while (x < reject) x = Next();
        }
        return static_cast<int>(x % bound);
    }

    // A fraction in [0, 1): the top 53 bits scaled by a power of two, exact in any IEEE
    // double, so comparing it with a constant gives the same answer everywhere.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    template <typename T>
    void Shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Below(i + 1)]);
    }

    Draw draw() const { return draw_; }
    uint64_t& state() { return state_; }

  private:
    uint64_t state_;
    Draw draw_;
};

}  // namespace levels
