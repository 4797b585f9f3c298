#include "content/daily.h"

#include <algorithm>

#include "content/random.h"

namespace content::daily {
namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kSeedChars = 6;  // 6 x 5 bits = kSeedBits
constexpr size_t kCodeChars = 10;

// The value of one typed character, or -1.
int ValueOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    const size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Odd weights: any one mistyped character changes the sum modulo 32.
int CheckValue(std::string_view payload) {
    int sum = 0;
    for (size_t i = 0; i < payload.size(); ++i)
        sum += (2 * static_cast<int>(i) + 1) * ValueOf(payload[i]);
    return sum % 32;
}

// "S36", "D52": the shape letter and the count of playable cells.
std::string ShapeName(int map) {
    const auto& r = levels::MapRecipes()[static_cast<size_t>(map)];
    return std::string(r.shape.empty() ? "S" : "D") + std::to_string(r.playable);
}

uint64_t Mix(uint64_t a, uint64_t b) {
    levels::Random r(a * 0x9E3779B97F4A7C15ull ^ b);
    r.Next();
    return r.Next();
}

// Budget of fresh layouts per candidate seed before it is skipped: enough that most seeds
// give a board, small enough that a stubborn one costs little.
constexpr int kRestartsPerSeed = 60;

}  // namespace

int32_t DayNumber(const Date& d) {
    // Days from the civil calendar, counted in 400-year eras that start on 1 March.
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date DateOf(int32_t dayNumber) {
    const int z = dayNumber + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    Date d;
    d.day = doy - (153 * mp + 2) / 5 + 1;
    d.month = mp < 10 ? mp + 3 : mp - 9;
    d.year = yoe + era * 400 + (d.month <= 2 ? 1 : 0);
    return d;
}

int Weekday(int32_t dayNumber) {
    // Day 0 was a Thursday (3, counting from Monday).
    return static_cast<int>(((dayNumber % 7) + 7 + 3) % 7);
}

std::optional<Date> ParseDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t n, int& out) {
        out = 0;
        for (size_t i = from; i < from + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    Date d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    // A day past the month's end comes back as another date.
    if (DateOf(DayNumber(d)) != d) return std::nullopt;
    return d;
}

std::string FormatDate(const Date& d) {
    std::string s = std::to_string(d.year);
    while (s.size() < 4) s.insert(s.begin(), '0');
    s += d.month < 10 ? "-0" : "-";
    s += std::to_string(d.month);
    s += d.day < 10 ? "-0" : "-";
    s += std::to_string(d.day);
    return s;
}

const std::array<int, 7>& WeekMaps() {
    // Monday 4 x 4 square (16 dots), Tuesday diamond of 21, Wednesday 5 x 5, Thursday diamond
    // of 37, Friday 6 x 6, Saturday diamond of 52, Sunday 8 x 8: the board grows through the
    // week to the two largest at the weekend, when there is time for them, and square and
    // diamond take turns so that no two days running share a shape.
    static const std::array<int, 7> week = {1, 6, 2, 8, 3, 9, 4};
    return week;
}

BoardRef DailyRef(int32_t dayNumber) {
    BoardRef ref;
    ref.map = WeekMaps()[static_cast<size_t>(Weekday(dayNumber))];
    ref.seed = static_cast<uint32_t>(Mix(0x7E55AD07, static_cast<uint64_t>(dayNumber)) >>
                                     (64 - kSeedBits));
    return ref;
}

std::string EncodeCode(const BoardRef& ref) {
    std::string payload = ShapeName(ref.map);
    for (int i = kSeedChars - 1; i >= 0; --i) payload += kAlphabet[(ref.seed >> (5 * i)) & 31];
    const std::string shape = payload.substr(0, 3);
    return shape + "-" + payload.substr(3) + kAlphabet[static_cast<size_t>(CheckValue(payload))];
}

std::optional<BoardRef> DecodeCode(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<BoardRef> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string clean;
    for (char c : text) {
        if (c == '-' || c == ' ') continue;
        const int v = ValueOf(c);
        if (v < 0) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                return fail("a board code has only letters and digits");
            return fail(std::string("'") + c + "' is not in a board code (letters and digits, " +
                        "no U)");
        }
        clean += kAlphabet[static_cast<size_t>(v)];
    }
    if (clean.empty()) return fail("the board code is empty");
    if (clean.size() != kCodeChars)
        return fail("a board code has 10 letters and digits, like D52-AWNBPPY; this one has " +
                    std::to_string(clean.size()));
    const std::string shape = clean.substr(0, 3);
    int map = -1;
    for (int m = 0; m < levels::kMapCount; ++m)
        if (ShapeName(m) == shape) map = m;
    if (map < 0) return fail(shape + " is not a board shape: S or D and the count of cells");
    if (CheckValue(clean.substr(0, kCodeChars - 1)) != ValueOf(clean.back()))
        return fail("the code does not check out: a letter or digit is mistyped");
    BoardRef ref;
    ref.map = map;
    for (size_t i = 3; i < 3 + kSeedChars; ++i)
        ref.seed = (ref.seed << 5) | static_cast<uint32_t>(ValueOf(clean[i]));
    return ref;
}

Board MakeBoard(const BoardRef& ref) {
    const levels::MapRecipe& recipe = levels::MapRecipes()[static_cast<size_t>(ref.map)];
    Board out;
    out.ref = ref;
    out.level = static_cast<int>(ref.seed % levels::kLevelsPerMap);
    levels::MakeOptions options;
    options.draw = levels::Draw::kExact;
    options.restarts = kRestartsPerSeed;
    options.extremes = false;
    for (int attempt = 0;; ++attempt) {
        const uint64_t seed =
            Mix(static_cast<uint64_t>(ref.map) << 32 | ref.seed, static_cast<uint64_t>(attempt));
        levels::Level level = levels::MakeLevel(recipe, out.level, seed, options);
        if (level.nums.empty() || level.solutions != 1 || !level.fair) continue;
        out.attempts = attempt + 1;
        out.nums = std::move(level.nums);
        out.colors = std::move(level.colors);
        out.solution = std::move(level.solution);
        std::stable_sort(out.solution.begin(), out.solution.end(),
                         [](const levels::RootPath& a, const levels::RootPath& b) {
                             return a.codes.size() > b.codes.size();
                         });
        return out;
    }
}

}  // namespace content::daily
