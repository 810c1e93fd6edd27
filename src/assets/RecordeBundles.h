#pragma once
// A diagnostic recorder of the asset bundles the application loads. The bundle loader hands it
// the name of every bundle it has loaded; while the switch is on, each distinct name is kept once
// in the order of first load and queued for a timestamped log. The switch is off until a script
// turns it on.
//
// The log: turning the switch on sets it up once ("FirstResTool/Config/MMdd_HHmm_log.log" in
// the writable data folder, by local time, an older file of that name replaced) and starts a
// writer thread that appends the queued names every 10 ms as "{minutes + 1}minute:{name}"; the
// writer stops at the application's quit (after writing what is queued) or at the first write
// error (the unwritten names stay queued).
//
// Recorde and the switch are called on the main thread; the writer shares only the queue, under
// the lock, and never holds it during file work.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class RecordeBundles : public std::enable_shared_from_this<RecordeBundles> {
public:
    using Clock = std::chrono::system_clock;

    static std::shared_ptr<RecordeBundles> Instance();
    ~RecordeBundles();

    // The switch (scripts: write-only). On: sets up the log and starts the writer when it is not
    // running. Off: stops recording; what was collected stays.
    void SetRecordeBundle(bool on);
    // Records one bundle name: nothing while the switch is off; otherwise the name with every
    // occurrence of the writable data folder's path removed, once.
    void Recorde(const std::string& path);
    // The writer thread's body.
    void Recorde2Text();
    // Stops the writer after it has written what is queued; nothing when none runs.
    void StopWriter();

    // Observers (tests, diagnostics).
    bool IsRecording() const { return _recordeBundle.load(); }
    std::vector<std::string> Bundles() const;
    std::size_t QueuedCount() const;
    std::string RecordFile() const;
    bool IsWriterRunning() const { return m_writerRunning.load(); }

    // The log's file name for a set-up at that moment: local "MMdd_HHmm" + "_log.log".
    static std::string LogFileName(Clock::time_point at);
    // One log line: the whole minutes from start to batch (none before start) plus 1, "minute:",
    // the name.
    static std::string MinuteLine(Clock::time_point start, Clock::time_point batch, const std::string& name);

private:
    // The log's file and start time; false (logged) when the folder cannot be made.
    bool SetUpLog();
    // Writes the lines of one batch; false on an error, with `written` lines done.
    bool WriteBatch(const std::deque<std::string>& batch, Clock::time_point at, std::size_t& written);

    static std::shared_ptr<RecordeBundles> _instance;
    static std::mutex _lockObj;

    std::atomic<bool> _recordeBundle{false};
    // Guarded by _lockObj.
    std::vector<std::string> _bundles;
    std::unordered_set<std::string> m_known;
    std::deque<std::string> _subBundles;

    // Set on the main thread before the writer starts; read by it afterwards.
    std::string _recordFile;
    Clock::time_point startTime;

    std::thread _thread;
    std::atomic<bool> m_writerRunning{false};
    bool m_stop = false;  // guarded by m_wakeLock
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    int64_t m_quitToken = 0;
};
