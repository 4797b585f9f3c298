#pragma once
// The daily board and boards from a code. A board is fixed by its map's shape and size and a
// 30-bit seed; the daily board's seed and shape come from the date alone, so every machine
// makes the same board for the same day. Codes are ten characters of Crockford's base 32
// (no I, L, O or U: nothing to mistake when read aloud or typed), shown with one dash after
// the shape: "D52-AWNBPPY" is shape D52 (a diamond of 52 dots), seed AWNBPP, check character Y.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/generator.h"

namespace content::daily {

// A calendar day; `Number` counts days from 1970-01-01 (day 0, a Thursday).
struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend bool operator==(const Date&, const Date&) = default;
};
int32_t DayNumber(const Date& d);
Date DateOf(int32_t dayNumber);
// 0 Monday ... 6 Sunday.
int Weekday(int32_t dayNumber);
// "YYYY-MM-DD", years 1970 to 9999; nothing for anything else (a 30th of February, say).
std::optional<Date> ParseDate(std::string_view text);
std::string FormatDate(const Date& d);

constexpr uint32_t kSeedBits = 30;

struct BoardRef {
    int map = 0;        // index into levels::MapRecipes()
    uint32_t seed = 0;  // below 2^30
    friend bool operator==(const BoardRef&, const BoardRef&) = default;
};

// The week's shapes, Monday first (map indices), and the board of a day.
const std::array<int, 7>& WeekMaps();
BoardRef DailyRef(int32_t dayNumber);

// "D52-AWNBPPY".
std::string EncodeCode(const BoardRef& ref);
// Reads a code typed by a person: case, dashes and spaces do not matter, and O, I and L read
// as 0, 1 and 1. On a mistake: nothing, and `error` says what is wrong in a line a player can
// act on.
std::optional<BoardRef> DecodeCode(std::string_view text, std::string* error);

struct Board {
    BoardRef ref;
    int level = 0;     // the map level whose figures it keeps (root count, colours)
    int attempts = 0;  // seeds tried: each board that is not unique and fair is skipped
    levels::Grid nums;
    levels::Grid colors;
    std::vector<levels::RootPath> solution;  // every path, longest first
};

// Makes the board of a reference. Deterministic on every machine: the draws are exact
// integer code, and a candidate that is not unique (the exact solver) or not fair (the
// grader's rules alone) is skipped for the next one of a fixed sequence.
Board MakeBoard(const BoardRef& ref);

}  // namespace content::daily
