#include "FileLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "engine/Application.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Whole entries from every logger object and thread, one after the other: the engine's log
// hook may deliver on a worker while a script writes on the main thread, and the test for a
// new file (to write the byte-order mark once) must go with its write. Never destroyed: workers
// may still log while the process exits.
std::mutex& WriteLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

std::string LogFolder(engine::RuntimePlatform platform) {
    using engine::RuntimePlatform;
    switch (platform) {
        case RuntimePlatform::Android:
        case RuntimePlatform::IOS:
        case RuntimePlatform::Linux: return engine::Application::persistentDataPath();
        case RuntimePlatform::Windows: {
            // The application's own data folder: where its installed package lies.
            const std::string& package = engine::Application::packagePath();
            if (package.empty()) return {};
            const auto folder = std::filesystem::path(package).parent_path();
            return folder.empty() ? std::string(".") : folder.string();
        }
        case RuntimePlatform::MacOS:
        case RuntimePlatform::WebGLPlayer: return {};
    }
    return {};
}

std::string LogPath() {
    const std::string folder = LogFolder(engine::Application::platform());
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / FileLogger::kFileName).string();
}

std::string LineEnd() { return engine::Application::platform() == engine::RuntimePlatform::Windows ? "\r\n" : "\n"; }

std::string KindName(engine::LogType type) {
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Assert:
        case engine::LogType::Warning:
        case engine::LogType::Log:
        case engine::LogType::Exception: return engine::LogTypeName(type);
    }
    // A kind outside the engine's list is written as its number.
    return std::to_string(static_cast<int>(type));
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& reason) {
    throw std::runtime_error("FileLogger: cannot " + what + " " + path + ": " + reason);
}
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    Fail(what, path, std::string(std::strerror(error)));
}

// Writes all of `bytes` at the end of the open file; on failure cuts the file back to `size`.
void AppendAll(int fd, const std::string& bytes, off_t size, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // A partial entry would corrupt the log for readers: take it back.
            if (::ftruncate(fd, size) != 0) {
                // Nothing more can be done; the write error is the one to report.
            }
            ::close(fd);
            Fail("write", path, error);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::shared_ptr<FileLogger> FileLogger::s_instance;

std::shared_ptr<FileLogger> FileLogger::Instance() {
    if (!s_instance) s_instance = std::make_shared<FileLogger>(false);
    return s_instance;
}

FileLogger::FileLogger(bool isClear) : path(LogPath()), m_lineEnd(LineEnd()) {
    if (isClear) Clear();
}

void FileLogger::Clear() {
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(WriteLock());
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (ec) Fail("inspect", path, ec.message());
    // A folder in the file's place is not the log: leave it and say so.
    if (status.type() == std::filesystem::file_type::directory) Fail("delete", path, "it is a folder");
    std::filesystem::remove(path, ec);
    if (ec) Fail("delete", path, ec.message());
}

std::string FileLogger::FormatEntry(std::time_t when, const std::string& condition, const std::string& stackTrace,
                                    engine::LogType type) {
    std::tm local{};
    char stamp[32] = "";
    if (localtime_r(&when, &local)) std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    return "[" + std::string(stamp) + "] " + KindName(type) + ": " + condition + "\n" + stackTrace;
}

void FileLogger::Log(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
    Log(FormatEntry(std::time(nullptr), condition, stackTrace, type));
}

void FileLogger::Log(const std::string& msg) {
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(WriteLock());
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        Fail("inspect", path, error);
    }
    // One write for the whole entry, so a reader never sees half of it.
    std::string bytes = st.st_size == 0 ? kByteOrderMark : "";
    bytes += msg;
    bytes += m_lineEnd;
    AppendAll(fd, bytes, st.st_size, path);
    if (::close(fd) != 0) Fail("close", path, errno);
}
