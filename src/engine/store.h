#pragma once
// The persistent store: 32-bit integers under text keys, kept in one small text file
// that a developer can read and edit:
//
//     # tessadot store 1: key=value per line
//     gameTimes=15
//     levelNum=3
//     # end
//
// Every write reaches the disk before SetInt returns. The whole file is written to a
// temporary sibling and synced; the current main file is hard-linked as "<file>.bak";
// then the new copy is renamed over the main file and the folder is synced. A main file that is
// missing, empty or has no header falls back to that backup; one that ends early takes the keys it
// lost from the backup. Lines that do not read are skipped with a diagnostic line naming the file
// and line number.
//
// Safe to use from several threads: reads never wait for the disk.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Log;

class Store {
  public:
    // Reads `file` (or its backup) if present. The folder is created when missing.
    Store(std::filesystem::path file, Log& log);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int32_t GetInt(std::string_view key, int32_t def) const;
    // Refuses (with a diagnostic line) keys that IsValidKey rejects. A failed disk write
    // is reported and the value is still kept for this run; the next write retries.
    void SetInt(std::string_view key, int32_t value);
    bool HasKey(std::string_view key) const;
    // Every key with its value, sorted by key.
    std::vector<std::pair<std::string, int32_t>> All() const;

    // Called after every write that reached the file, on the writing thread. The browser
    // build copies the file to IndexedDB from here. Set it before the first write races it.
    void SetOnWritten(std::function<void()> onWritten) { onWritten_ = std::move(onWritten); }

    const std::filesystem::path& File() const { return file_; }
    const std::filesystem::path& BackupFile() const { return backup_; }

    // Keys are 1 to 100 characters of letters, digits, '_', '-' and '.', so that no key
    // can break the file's line structure.
    static bool IsValidKey(std::string_view key);

  private:
    using Map = std::map<std::string, int32_t, std::less<>>;

    void Load();
    bool WriteFile(const Map& values);
    void KeepBackup();

    const std::filesystem::path file_;
    const std::filesystem::path backup_;
    const std::filesystem::path temp_;
    Log& log_;

    mutable std::mutex dataMutex_;  // values_, version_, writtenVersion_
    Map values_;
    uint64_t version_ = 0;         // raised by every change
    uint64_t writtenVersion_ = 0;  // the version the file on disk holds

    std::mutex diskMutex_;  // one writer at a time; mainIsGood_
    // Whether the main file is a complete copy worth keeping as the backup. False after
    // loading a damaged main file, so that a damaged file never replaces a good backup.
    bool mainIsGood_ = false;

    std::function<void()> onWritten_;
};

}  // namespace engine
