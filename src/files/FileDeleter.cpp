/*
 * Deletes a file or folder tree in two steps, a rename and then the removal under the new name.
 * SyncHandleFile and AsynHandleFile both call MoveAside on the caller's thread and differ only in
 * where DeleteAt runs. An exception in either step ends in Record, and the latest error replaces
 * the one before. DeleteLeftovers sends names from interrupted runs through the same steps.
 */
#include "files/FileDeleter.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/FailPoint.h"
#include "engine/ThreadPool.h"

namespace fs = std::filesystem;

namespace Orv {

std::shared_ptr<FileDeleter> FileDeleter::Create(const std::string& rawPath) {
    return std::shared_ptr<FileDeleter>(new FileDeleter(rawPath));
}

ErrorPtr FileDeleter::GetError() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void FileDeleter::SetError(ErrorPtr error) {
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
}

std::string FileDeleter::TempPath() const {
    std::lock_guard lock(m_mutex);
    return m_tempPath;
}

void FileDeleter::Record(const std::string& message) { SetError(std::make_shared<Orv::Error>(0, -1, message)); }

bool FileDeleter::Open() {
    std::error_code ec;
    const bool found = fs::exists(m_fileRawPath, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        Record(ec.message());
        return false;
    }
    if (!found) {
        Record(m_fileRawPath + " is not exist!");
        return false;
    }
    return true;
}

bool FileDeleter::MoveAside(std::string& tempPath) {
    try {
        // "data/a" becomes "data/aTemp", or "data/aTempTemp" if that is taken. The link status is
        // used so that a dangling link also counts as taken.
        tempPath = m_fileRawPath + "Temp";
        while (fs::exists(fs::symlink_status(tempPath))) tempPath += "Temp";
        {
            std::lock_guard lock(m_mutex);
            m_tempPath = tempPath;
        }
        if (!fs::is_regular_file(m_fileRawPath) && !fs::is_directory(m_fileRawPath)) return false;
        // The new name is in the same folder, so this renames the entry and copies no content.
        fs::rename(m_fileRawPath, tempPath);
        return true;
    } catch (const std::exception& e) {
        Record(e.what());
        return false;
    }
}

void FileDeleter::DeleteAt(const std::string& tempPath) {
    try {
        failpoint::Hit("deleter.delete");
        if (fs::is_regular_file(tempPath)) fs::remove(tempPath);
        else if (fs::is_directory(tempPath)) fs::remove_all(tempPath);
    } catch (const std::exception& e) {
        Record(e.what());
    }
}

void FileDeleter::SyncHandleFile() {
    std::string tempPath;
    if (MoveAside(tempPath)) DeleteAt(tempPath);
}

void FileDeleter::AsynHandleFile() {
    std::string tempPath;
    if (!MoveAside(tempPath)) return;
    auto self = shared_from_this();
    // The task owns its copy of the path and a reference to the job, so both outlast this call.
    engine::ThreadPool::QueueUserWorkItem([self, tempPath] { self->DeleteAt(tempPath); });
}

void FileDeleter::DeleteLeftovers(const std::string& path) {
    const fs::path p(path);
    std::error_code ec;
    const std::string base = p.filename().string();
    std::vector<std::string> found;
    // An unreadable or missing parent folder sets ec and ends the loop without an exception.
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For the base "a", "aTemp" and "aTempTemp" are collected, while "a" itself and "aTempX"
        // are not.
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
        std::string_view rest(name);
        rest.remove_prefix(base.size());
        while (rest.substr(0, 4) == "Temp") rest.remove_prefix(4);
        if (rest.empty()) found.push_back(it->path().string());
    }
    // Starts after the listing has ended, because each job renames its entry in that same folder.
    // The new name only gains another "Temp", so a later call would still find it.
    for (const auto& f : found) {
        auto deleter = Create(f);
        if (deleter->Open()) deleter->AsynHandleFile();
    }
}

}  // namespace Orv
