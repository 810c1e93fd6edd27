/*
 * Copies one file or a folder tree and carries progress from the copying thread back to the
 * callbacks. Open comes first, since it settles whether the source is a file or a folder, and
 * HandleFiles relies on that. SyncHandleFile runs HandleFiles directly; AsynHandleFile runs it on
 * a worker, where Post queues events on the run loop. Each event's Operate then leads to Deliver,
 * which picks the callback. The error and the ignore set are shared under the mutex, the flags and
 * the percentage as atomics.
 */
#include "files/FileCoper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/ThreadPool.h"

namespace fs = std::filesystem;

namespace Orv {
namespace {

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The last occurrence of `entry` in `rel` ends exactly at its end.
bool EndsWith(const std::string& rel, const std::string& entry) {
    // The match is on characters, not path parts: "b.txt" matches "a/b.txt" and also "a/ab.txt".
    // An empty entry matches every path.
    return rel.size() >= entry.size() && rel.compare(rel.size() - entry.size(), entry.size(), entry) == 0;
}

// The largest whole number not above i / n x 100, in single precision.
int32_t Percent(std::size_t i, std::size_t n) {
    // The caller is inside a loop over n files, so n is never zero. Four files give 0, 25, 50 and
    // 75.
    const float v = static_cast<float>(i) / static_cast<float>(n) * 100.0f;
    return static_cast<int32_t>(std::floor(v));
}

}  // namespace

void FileCoperEvent::Operate() {
    if (HandleFile) HandleFile->Deliver(*this);
}

void FileCoperEvent::Reset() {
    // Lets go of the job, which the event has kept alive until now.
    HandleFile.reset();
    Error.reset();
    CurCount = 0;
    TotalCount = 0;
    EventType = 0;
}

FileCoper::FileCoper(std::string rawPath, std::string destPath)
    : m_fileRawPath(std::move(rawPath)), m_destPath(std::move(destPath)) {}

std::shared_ptr<FileCoper> FileCoper::Create(const std::string& rawPath, const std::string& destPath) {
    // The constructor is private, which rules out make_shared. Every job must be owned by a
    // shared_ptr, because Post and Deliver call shared_from_this.
    return std::shared_ptr<FileCoper>(new FileCoper(rawPath, destPath));
}

ErrorPtr FileCoper::GetError() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void FileCoper::SetError(ErrorPtr error) {
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
}

void FileCoper::Record(const std::string& message) { SetError(std::make_shared<Orv::Error>(0, -1, message)); }

bool FileCoper::Open() {
    std::error_code ec;
    const auto st = fs::status(m_fileRawPath, ec);
    // A missing source is let through, so that it gets the message with its path further down.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        Record(ec.message());
        return false;
    }
    if (fs::is_regular_file(st)) {
        m_isFile = true;
    } else if (fs::is_directory(st)) {
        m_isFile = false;
    } else {
        Record(m_fileRawPath + " is not exist!");
        return false;
    }
    m_opened = true;
    return true;
}

void FileCoper::AddIgnoreEntry(const std::string& fileName) {
    std::lock_guard lock(m_mutex);
    m_ignoreFile.insert(Slashes(fileName));
}

void FileCoper::SyncHandleFile() { HandleFiles(false); }

void FileCoper::AsynHandleFile() {
    // The captured pointer keeps the job alive until the worker is done, even if the caller drops
    // it.
    auto self = shared_from_this();
    engine::ThreadPool::QueueUserWorkItem([self] {
        try {
            self->HandleFiles(true);
        } catch (const std::exception& e) {
            self->Record(e.what());
        } catch (...) {
            self->Record("unknown failure while copying");
        }
        // Stands after the handlers so that the finish report is sent whether the copy succeeded
        // or threw.
        self->Post(FileCoperEvent::FileHandleFinish, 0, 0, self->GetError());
    });
}

void FileCoper::Post(int32_t type, int32_t cur, int32_t total, ErrorPtr error) {
    auto evt = std::make_shared<FileCoperEvent>();
    evt->HandleFile = shared_from_this();
    evt->EventType = type;
    evt->CurCount = cur;
    evt->TotalCount = total;
    evt->Error = std::move(error);
    Runloop::Add(evt);
}

void FileCoper::HandleFiles(bool withReports) {
    std::set<std::string> ignore;
    {
        std::lock_guard lock(m_mutex);
        // Works on a copy, so the lock is not held during file operations and entries added later
        // do not affect a running copy.
        ignore = m_ignoreFile;
    }
    const bool isFile = m_isFile.load();
    std::string raw = Slashes(m_fileRawPath);

    // A folder source that Open never typed would be copied as one file, which cannot work.
    std::error_code ec;
    if (isFile && !m_opened.load() && fs::is_directory(m_fileRawPath, ec)) {
        Record(m_fileRawPath + " is a folder and the job was not opened");
        return;
    }

    // The check above returns first, so a job refused there leaves the destination untouched.
    if (m_cleanDest.load() && fs::is_directory(m_destPath)) fs::remove_all(m_destPath);
    if (!isFile) {
        // With the closing slash "res/ui" does not match "res/ui2", and the relative part starts
        // without a slash. A leading slash would make it absolute, and joining it would discard
        // the destination.
        if (raw.empty() || raw.back() != '/') raw.push_back('/');
        if (!fs::is_directory(m_destPath)) fs::create_directories(m_destPath);
    }

    // The list is complete before the first copy: the reports need the total, and files created by
    // the copying are not picked up.
    std::vector<std::string> files;
    if (fs::is_directory(m_fileRawPath)) {
        for (const auto& entry : fs::recursive_directory_iterator(m_fileRawPath))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    } else {
        files.push_back(m_fileRawPath);
    }

    const std::size_t n = files.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string path = Slashes(files[i]);
        // A file job's one path is the source itself; every listed path of a folder job lies below it.
        if (path.compare(0, raw.size(), raw) != 0) continue;
        // For "res/ui/" and "res/ui/icons/a.png" this is "icons/a.png". For a file job it is
        // empty, so the target is the destination path itself.
        const std::string rel = path.substr(raw.size());
        const fs::path target = isFile ? fs::path(m_destPath) : fs::path(m_destPath) / rel;
        // Runs before the ignore test, so an ignored file still gets its parent folder. Empty
        // source folders are not recreated, since only files are listed.
        if (target.has_parent_path() && !fs::is_directory(target.parent_path()))
            fs::create_directories(target.parent_path());
        const bool ignored = std::any_of(ignore.begin(), ignore.end(),
                                         [&](const std::string& e) { return EndsWith(rel, e); });
        // Tested again because a file may have gone since the listing; it is then skipped.
        if (!ignored && fs::is_regular_file(files[i]))
            fs::copy_file(files[i], target, fs::copy_options::overwrite_existing);
        if (withReports) {
            const int32_t p = Percent(i, n);
            // Reports only a changed percentage, so 1000 files do not queue 1000 events. The count
            // excludes the current file: on a first run four files report 1, 2 and 3 of 4, and a
            // single file reports no progress.
            if (p != m_percent.load()) {
                m_percent.store(p);
                Post(FileCoperEvent::FileHandleProgress, static_cast<int32_t>(i), static_cast<int32_t>(n), nullptr);
            }
        }
    }
}

void FileCoper::Operate(const std::shared_ptr<FileCoperEvent>& mfEvt) {
    if (mfEvt) Deliver(*mfEvt);
}

void FileCoper::Deliver(const FileCoperEvent& evt) {
    auto self = shared_from_this();
    if (evt.EventType == FileCoperEvent::FileHandleProgress) {
        // The local copy keeps the callback alive if it replaces or clears the field while it
        // runs.
        if (auto cb = OnHandleFileProgressCallback) cb->Invoke(self, evt.CurCount, evt.TotalCount);
    } else if (evt.EventType == FileCoperEvent::FileHandleFinish) {
        if (auto cb = OnHandleFileFinishCallback) cb->Invoke(self, evt.Error);
    }
}

}  // namespace Orv
