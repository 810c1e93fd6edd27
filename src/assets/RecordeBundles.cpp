/*
 * Records the name of each bundle path once and writes the names to a log file from a background
 * thread. Recorde puts a new name into a full list and a queue; the writer swaps the queue out
 * about every 10 ms and appends it as lines. _lockObj guards the lists, while m_wakeLock guards
 * only the stop flag the writer waits on. Recording has to be switched on first, and StopWriter
 * lets a running writer drain the queue once more before joining it.
 */
#include "RecordeBundles.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"

namespace {
constexpr auto kWriteInterval = std::chrono::milliseconds(10);
constexpr const char* kLogFolder = "FirstResTool/Config";

// Every occurrence of `what` removed from `text`.
std::string Without(std::string text, const std::string& what) {
    // An empty search text is found at every position, so the loop below would never end.
    if (what.empty()) return text;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

}  // namespace

// The lock before the instance: the instance's destructor, at exit, lets its writer finish
// under the lock.
std::mutex RecordeBundles::_lockObj;
std::shared_ptr<RecordeBundles> RecordeBundles::_instance;

std::shared_ptr<RecordeBundles> RecordeBundles::Instance() {
    if (!_instance) _instance = std::make_shared<RecordeBundles>();
    return _instance;
}

// The quitting handler holds the recorder weakly and is left in place: at exit the engine's
// own state may already be gone.
RecordeBundles::~RecordeBundles() { StopWriter(); }

void RecordeBundles::SetRecordeBundle(bool on) {
    _recordeBundle = on;
    // Switching off only stops Recorde from adding names; the writer keeps running.
    if (!on || m_writerRunning) return;
    if (_recordFile.empty() && !SetUpLog()) return;
    if (_thread.joinable()) _thread.join();  // a writer that ended on an error
    {
        std::lock_guard<std::mutex> l(m_wakeLock);
        m_stop = false;
    }
    if (!m_quitToken) {
        std::weak_ptr<RecordeBundles> self = weak_from_this();
        m_quitToken = engine::Application::AddQuittingHandler([self] {
            if (auto recorder = self.lock()) recorder->StopWriter();
        });
    }
    // Set before the thread starts, so that a writer that ends at once cannot have its false
    // overwritten.
    m_writerRunning = true;
    // The thread may use this directly because the destructor joins it before the members go away.
    _thread = std::thread([this] { Recorde2Text(); });
}

bool RecordeBundles::SetUpLog() {
    const std::string data = engine::Application::persistentDataPath();
    if (data.empty()) {
        engine::Debug::LogError("RecordeBundles: no writable data folder; bundle names are kept in memory only");
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(data) / kLogFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        engine::Debug::LogError("RecordeBundles: cannot make " + folder.string() + ": " + ec.message() +
                                "; bundle names are kept in memory only");
        return false;
    }
    const auto now = Clock::now();
    const std::filesystem::path file = folder / LogFileName(now);
    // File names have minute precision, so an earlier run may have left a file of the same name.
    std::filesystem::remove(file, ec);
    // Filled in only on success: an empty _recordFile makes the next switch-on try again, a filled
    // one keeps the file and startTime.
    _recordFile = file.string();
    startTime = now;
    return true;
}

void RecordeBundles::Recorde(const std::string& path) {
    if (!_recordeBundle) return;
    std::string name = Without(path, engine::Application::persistentDataPath());
    std::lock_guard<std::mutex> l(_lockObj);
    // A name already known is dropped, so repeated loads of a path give one line.
    if (!m_known.insert(name).second) return;
    _bundles.push_back(name);
    _subBundles.push_back(std::move(name));
}

std::string RecordeBundles::LogFileName(Clock::time_point at) {
    const std::time_t t = Clock::to_time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m%d_%H%M_log.log", &local);
    return buf;
}

std::string RecordeBundles::MinuteLine(Clock::time_point start, Clock::time_point batch, const std::string& name) {
    // Minutes are numbered from one: a batch 150 seconds after the start has 2 full minutes and is
    // written as 3minute:name. A clock set back counts as zero elapsed and gives 1minute.
    const auto elapsed = batch > start ? batch - start : Clock::duration::zero();
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
    return std::to_string(minutes + 1) + "minute:" + name;
}

bool RecordeBundles::WriteBatch(const std::deque<std::string>& batch, Clock::time_point at, std::size_t& written) {
    written = 0;
    std::ofstream out(_recordFile, std::ios::app | std::ios::binary);
    if (!out) return false;
    for (const auto& name : batch) {
        out << MinuteLine(startTime, at, name) << '\n';
        // Flushed per name so that written counts only lines the stream accepted; Recorde2Text
        // requeues the rest.
        out.flush();
        if (!out) return false;
        ++written;
    }
    out.close();
    return !out.fail();
}

void RecordeBundles::Recorde2Text() {
    for (bool last = false; !last;) {
        {
            std::unique_lock<std::mutex> l(m_wakeLock);
            // True only when a stop was requested; the pass then still drains the queue before the
            // loop ends.
            last = m_wake.wait_for(l, kWriteInterval, [this] { return m_stop; });
        }
        std::deque<std::string> batch;
        {
            std::lock_guard<std::mutex> l(_lockObj);
            // Swapping keeps the lock short: Recorde never waits for a file write.
            batch.swap(_subBundles);
        }
        if (batch.empty()) continue;
        std::size_t written = 0;
        if (WriteBatch(batch, Clock::now(), written)) continue;
        // Keep what was not written, ahead of anything queued meanwhile, and end.
        {
            std::lock_guard<std::mutex> l(_lockObj);
            _subBundles.insert(_subBundles.begin(), batch.begin() + static_cast<std::ptrdiff_t>(written), batch.end());
        }
        engine::Debug::LogError("RecordeBundles: cannot write " + _recordFile + "; the log writer stops");
        break;
    }
    m_writerRunning = false;
}

void RecordeBundles::StopWriter() {
    {
        std::lock_guard<std::mutex> l(m_wakeLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

std::vector<std::string> RecordeBundles::Bundles() const {
    std::lock_guard<std::mutex> l(_lockObj);
    return _bundles;
}

std::size_t RecordeBundles::QueuedCount() const {
    std::lock_guard<std::mutex> l(_lockObj);
    return _subBundles.size();
}

std::string RecordeBundles::RecordFile() const { return _recordFile; }
