#pragma once
// The persistent store: 32-bit integers under text keys, kept in one small text file
// that a developer can read and edit:
//
//     # tessadot store 1: key=value per line
//     gameTimes=15
//     levelNum=3
//     # end crc32 5c0e2d3a
//
// The closing line's CRC-32 covers the key lines, so a silent change (a flipped digit or
// key name) marks the file damaged. A file without the sum (an older one, or one edited by
// hand with the sum deleted) still loads.
//
// Every write reaches the disk before it returns (with StartWriter, a batch's write
// happens on the writer thread instead). The whole file is written to a fresh
// temporary sibling ("<file>.tmp.<pid>.<n>", created exclusively, never through a link)
// and synced; the current main file is hard-linked as "<file>.bak"; then the new copy is
// renamed over the main file and the folder is synced.
//
// Loading: the game never deletes a key, so the backup (one write older) fills in what a
// damaged main file lost. The key lines of the main file that still read win; a key the
// backup holds and the main file lacks, or whose line does not read, comes from the
// backup; a main file that fails its checksum has one flipped bit undone when that
// explains it, and otherwise takes the backup's value for every key the backup holds. A damaged header, a byte-order mark, UTF-16 or CR line ends still let the
// key lines be read. A main file that is missing, empty or has no line that reads falls
// back to the backup. One that exists but cannot be read (a folder, a link, no
// permission, larger than kMaxFileBytes) also falls back to the backup, and is moved
// aside to "<file>.unreadable" before the next write, so older data never replaces it.
// After a damaged load the backup stays as it is until a clean file has been written.
//
// Damage is reported once per load and file, in a few bounded lines: how many lines did
// not read and the first line numbers, keys given more than once (the last one counts),
// lines after the end line (ignored). No content of the file is echoed.
//
// One player action, one durable write: an action that changes several keys opens a
// Batch around its SetInt calls, so that a kill at any instant leaves either every one of
// its changes on disk or none of them:
//
//     {
//         Store::Batch batch(&store);
//         store.SetInt("levelPass25", 1);     // kept in the batch, not yet on disk
//         store.GetInt("levelPass25", 0);     // 1: reads inside the batch see it
//         store.SetInt("levelNum", 6);
//     }                                       // one file rewrite holds both
//
// Batches nest: an inner one joins the outermost, which alone writes. A batch belongs to
// the thread that opened it; other threads' writes go straight to the disk without the
// batch's values, and a second thread opening a batch waits until the first is done.
// Work that must reach the disk only after the player's progress (the analytics file)
// goes through RunAfterCommit.
//
// Safe to use from several threads: reads never wait for the disk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class Log;

class Store {
  public:
    // A store file larger than this is refused unread (a real one is a few kilobytes).
    static constexpr uint64_t kMaxFileBytes = 1u << 20;

    // Reads `file` (or its backup) if present. The folder is created when missing. A
    // process that has left SIGXFSZ at its default ignores it from here on, so a file
    // size limit fails a write (reported) instead of killing the game.
    Store(std::filesystem::path file, Log& log);
    // Waits for the writer thread's last write (see StartWriter).
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Groups every SetInt of this thread, from construction to destruction, into one
    // durable write at the end of the outermost batch. A null store makes it do nothing.
    class Batch {
      public:
        explicit Batch(Store* store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Store* store_;
    };

    int32_t GetInt(std::string_view key, int32_t def) const;
    // Refuses (with a diagnostic line) keys that IsValidKey rejects. A failed disk write
    // is reported (once until a write succeeds again) and the value is still kept for
    // this run; the next write retries.
    // Inside a batch of this thread the value waits for the batch's end.
    void SetInt(std::string_view key, int32_t value);
    bool HasKey(std::string_view key) const;
    // Every key with its value, sorted by key.
    std::vector<std::pair<std::string, int32_t>> All() const;

    // Runs `work` once this thread's open batch has been written (whether or not the
    // disk took it), or at once when no batch is open.
    void RunAfterCommit(std::function<void()> work);

    // From here on, the end of a batch only hands its file work to a writer thread of the
    // store's own and returns at once; the writer writes whatever batches have ended, in
    // order, one rewrite each time it wakes (a batch is on the disk whole or not at all,
    // never a later one without an earlier one), then runs their after-commit work. A
    // SetInt outside a batch still writes before it returns. Needs threads (not the
    // browser build).
    void StartWriter();
    // Returns once every batch that has ended is written (or has failed and been reported)
    // and its after-commit work has run. At once without a writer thread.
    void Flush();

    // Called after every write that reached the file, on the writing thread. The browser
    // build copies the file to IndexedDB from here. Set it before the first write races it.
    void SetOnWritten(std::function<void()> onWritten) { onWritten_ = std::move(onWritten); }

    const std::filesystem::path& File() const { return file_; }
    const std::filesystem::path& BackupFile() const { return backup_; }
    // Where an unreadable main file is moved before the next write replaces it.
    std::filesystem::path UnreadableFile() const;

    // Keys are 1 to 100 characters of letters, digits, '_', '-' and '.', so that no key
    // can break the file's line structure.
    static bool IsValidKey(std::string_view key);

    // The moments of one durable write, in order, for tests that stop the process there.
    enum class WriteStep { TempSynced, BackupKept, Renamed, Durable };
    void SetWriteHookForTesting(std::function<void(WriteStep)> hook) { hook_ = std::move(hook); }

  private:
    using Map = std::map<std::string, int32_t, std::less<>>;

    void Load();
    void RemoveStaleTemps();
    void BeginBatch();
    void EndBatch();
    void WriterLoop();
    void StopWriter();
    bool WriterBusy() const;  // dataMutex_ held
    bool InMyBatch() const;   // dataMutex_ held
    // Writes the store to disk unless a write that began later already carried `mine`.
    void WriteThrough(uint64_t mine);
    bool WriteFile(const Map& values);
    void KeepBackup();
    void BackupFailed(int err);
    bool SetUnreadableAside();
    void Step(WriteStep step) {
        if (hook_) hook_(step);
    }

    const std::filesystem::path file_;
    const std::filesystem::path backup_;
    Log& log_;

    mutable std::mutex dataMutex_;  // everything up to diskMutex_
    Map values_;                    // what the next write puts on disk
    uint64_t version_ = 0;          // raised by every change
    uint64_t writtenVersion_ = 0;   // the version the file on disk holds
    // The open batch: its owner, nesting depth, values and the work to run after it.
    std::thread::id batchOwner_;
    int batchDepth_ = 0;
    Map pending_;
    std::vector<std::function<void()>> afterCommit_;
    std::condition_variable batchDone_;
    // The writer thread, when started: the highest version it was asked to write, the
    // highest it has written or tried, and the after-commit work waiting for a version.
    std::thread writer_;
    std::condition_variable writerWake_, writerIdle_;
    bool writerStop_ = false;
    uint64_t queuedVersion_ = 0;
    uint64_t doneVersion_ = 0;
    std::deque<std::pair<uint64_t, std::function<void()>>> afterQueue_;
    bool afterRunning_ = false;

    std::mutex diskMutex_;  // one writer at a time; mainIsGood_, setAside_, tempCounter_
    // Whether the main file is a complete copy worth keeping as the backup. False after
    // loading a damaged main file, so that a damaged file never replaces a good backup.
    bool mainIsGood_ = false;
    // The main file exists but could not be read: move it aside before replacing it.
    bool setAside_ = false;
    uint64_t tempCounter_ = 0;
    bool backupFailReported_ = false;
    bool writeFailReported_ = false;  // since the last write that reached the disk

    std::function<void(WriteStep)> hook_;
    std::function<void()> onWritten_;
};

}  // namespace engine
