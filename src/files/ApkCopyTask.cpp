// The background copy of package entries (ApkReader::AsynCopyFiles).
#include <cmath>
#include <exception>
#include <filesystem>

#include "ApkReader.h"
#include "PathUtil.h"
#include "engine/ThreadPool.h"

namespace Orv {

namespace fs = std::filesystem;

// The task takes a shared reference to the reader, so the caller may drop both the reader and the
// returned task while the copy runs. The reader must already be owned by a shared_ptr, which Open
// ensures.
std::shared_ptr<ApkReader::AysnCopyTask> ApkReader::AsynCopyFiles(std::vector<std::string> files, std::string dataPath,
                                                                   OnCopyProgress copyProgress, OnCopyFinish copyFinish) {
    auto task = std::make_shared<AysnCopyTask>(shared_from_this(), std::move(files), std::move(dataPath),
                                               std::move(copyProgress), std::move(copyFinish));
    task->Start();
    return task;
}

ApkReader::AysnCopyTask::AysnCopyTask(std::shared_ptr<ApkReader> reader, std::vector<std::string> files_,
                                      std::string dataPath_, OnCopyProgress copyProgress_, OnCopyFinish copyFinish_)
    : files(std::move(files_)),
      dataPath(std::move(dataPath_)),
      copyProgress(std::move(copyProgress_)),
      copyFinish(std::move(copyFinish_)),
      m_reader(std::move(reader)) {}

void ApkReader::AysnCopyTask::Start() {
    // The queued lambda owns the task until Run returns. This cannot move into the constructor,
    // where no shared_ptr owns the task yet.
    auto self = shared_from_this();
    engine::ThreadPool::QueueUserWorkItem([self] { self->Run(); });
}

void ApkReader::AysnCopyTask::RecordFailure(const std::string& file, const std::string& why) {
    if (error) return;  // the first failure is the one reported
    error = std::make_shared<Error>(0, -1, "copy of \"" + file + "\" failed: " + why);
}

void ApkReader::AysnCopyTask::CopyOne(const std::string& file) {
    // The folder is placed like the file itself, so a relative dataPath creates its folders
    // below the writable folder, where CopyFile writes.
    const std::string root = InWritable(dataPath);
    // Checked before any folder is created, so a refused name leaves nothing on disk.
    if (!pathutil::StaysInside(file)) {
        RecordFailure(file, "the name leaves the destination folder");
        return;
    }
    // With "ui/a.png" this creates root/ui. A bare name such as "a.txt" creates nothing, so the
    // root folder must already exist for it.
    if (const auto slash = file.rfind('/'); slash != std::string::npos)
        fs::create_directories(fs::path(pathutil::Join(root, file.substr(0, slash))));
    if (!m_reader->CopyFile(file, pathutil::Join(root, file))) RecordFailure(file, "no such file in the package");
}

void ApkReader::AysnCopyTask::Run() {
    // A double keeps done / count from being an integer division, which would give 0 until the
    // last file.
    const double count = static_cast<double>(files.size());
    int done = 0;
    for (const auto& file : files) {
        // Nothing may escape the worker: a failed file is recorded and the rest still run.
        try {
            CopyOne(file);
        } catch (const std::exception& e) {
            RecordFailure(file, e.what());
        } catch (...) {
            RecordFailure(file, "unknown failure");
        }
        ++done;
        // Failed files count as done too. Three files report 34, 67 and 100; with 250 files the
        // first two both round up to 1, so the second queues no event. An empty list never reaches
        // this division.
        const int percent = static_cast<int>(std::ceil(done / count * 100));
        if (percent != progress) {
            progress = percent;
            auto event = std::make_shared<ApkCopyEvent>();
            event->eventType = ApkCopyEvent::Progress;
            event->curCount = done;
            event->totalCount = static_cast<int>(files.size());
            // The event holds the task, which keeps its callbacks alive until the main thread has
            // run the event.
            event->task = shared_from_this();
            Runloop::Add(event);
        }
    }
    // Queued after the loop, when error can no longer change. An empty list therefore yields a
    // finish event and no progress event.
    if (copyFinish) {
        auto event = std::make_shared<ApkCopyEvent>();
        event->eventType = ApkCopyEvent::Finish;
        event->task = shared_from_this();
        Runloop::Add(event);
    }
}

void ApkReader::ApkCopyEvent::Operate() {
    if (!task) return;
    if (eventType == Progress) {
        if (task->copyProgress) task->copyProgress(curCount, totalCount);
        return;
    }
    if (task->copyFinish) task->copyFinish(task->error);
}

}  // namespace Orv
