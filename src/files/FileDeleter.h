#pragma once
// A job that deletes a file or a folder tree: it first moves the target to a free name ending
// in "Temp", so the path is free as soon as the call returns, then deletes it there. It reports
// nothing; failures land in its Error.
#include <memory>
#include <mutex>
#include <string>

#include "app/Error.h"

namespace Orv {

class FileDeleter : public std::enable_shared_from_this<FileDeleter> {
public:
    static std::shared_ptr<FileDeleter> Create(const std::string& rawPath);

    // True when a file or a folder rawPath exists; otherwise the failure goes to Error.
    bool Open();
    // Move, then delete, on the calling thread.
    void SyncHandleFile();
    // Move on the calling thread; when that succeeded, delete on the worker pool.
    void AsynHandleFile();

    // The worker may write it after AsynHandleFile returned: under the job's lock.
    ErrorPtr GetError() const;
    void SetError(ErrorPtr error);
    std::string TempPath() const;

    // Hands to the background deleter what earlier deleters moved aside from `path` ("<path>Temp",
    // "<path>TempTemp", ...) and a crash kept them from deleting.
    static void DeleteLeftovers(const std::string& path);

    std::string ToString() const { return "Orv.FileDeleter"; }

private:
    explicit FileDeleter(std::string rawPath) : m_fileRawPath(std::move(rawPath)) {}

    // False when nothing was moved (missing target: quietly; failed move: recorded).
    bool MoveAside(std::string& tempPath);
    void DeleteAt(const std::string& tempPath);
    void Record(const std::string& message);

    const std::string m_fileRawPath;
    mutable std::mutex m_mutex;  // guards m_tempPath, m_error
    std::string m_tempPath;
    ErrorPtr m_error;
};

}  // namespace Orv
