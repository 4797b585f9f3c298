#pragma once
// Damaged saves and settings: for every way the files of the data folder can be found
// (empty, cut at every byte of a real file, random bytes, 10 MB, keys twice, values out
// of range or not numbers, a folder in the file's place, unreadable or read-only files, a
// read-only folder, a full disk, links planted at every name the game writes; and with
// the backup intact, the main file with a flipped bit, cut short, with a damaged header,
// a byte-order mark, as UTF-16 or with CR line ends, in today's format and in the older
// one without a checksum), a fresh game process starts on that folder and plays a board.
// Checks: it starts and plays, it never crashes, it reports the problem and says each
// thing once, the report never echoes the file, nothing is written through a link, where
// the folder is writable the file it leaves loads cleanly with exactly what the game
// held, and where the backup was intact every key it held is held still.
#include <string>
#include <vector>

namespace harness {

struct DamageOptions {
    int offsetStride = 1;  // truncate the real files at every Nth byte offset
    std::string base;      // where the case folders go; empty: the temporary folder
    bool verbose = false;
};

struct DamageReport {
    int cases = 0;
    int files = 0;    // damaged files tried
    int folders = 0;  // damaged folders tried (unwritable, full, a folder for a file)
    int crashes = 0;
    std::string fullDisk;  // how the full disk was made
    std::vector<std::string> failures;
    double seconds = 0;
    std::string Text() const;
};

DamageReport RunDamage(const DamageOptions& options);

}  // namespace harness
