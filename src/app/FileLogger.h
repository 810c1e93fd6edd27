#pragma once
// Appends log messages to "log.txt": the persistent data folder on Android, iOS and Linux, the
// folder of the installed package on Windows, nowhere on other platforms. The file is UTF-8
// (a new file starts with the byte-order mark) and is opened and closed for every message.
#include <ctime>
#include <memory>
#include <string>

#include "app/ILogger.h"

class FileLogger : public ILogger {
public:
    static constexpr const char* kFileName = "log.txt";

    // The shared instance made by Instance; scripts may replace it.
    static std::shared_ptr<FileLogger> s_instance;
    static std::shared_ptr<FileLogger> Instance();

    // Fixes the path from the platform; with isClear, deletes the existing file.
    explicit FileLogger(bool isClear = false);

    // Deletes the file if it exists. Throws std::runtime_error when it exists and cannot go.
    void Clear();
    // Writes "[yyyy/MM/dd HH:mm:ss] Kind: condition\nstackTrace" as one entry.
    void Log(const std::string& condition, const std::string& stackTrace, engine::LogType type) override;
    // Appends msg and a line end. Throws std::runtime_error when the file cannot be opened or
    // written; the file is then left as it was.
    void Log(const std::string& msg);

    std::string ToString() const { return "FileLogger"; }

    // One entry as Log writes it, before the line end; `when` is shown in local time.
    static std::string FormatEntry(std::time_t when, const std::string& condition, const std::string& stackTrace,
                                   engine::LogType type);

    // Full path of the log file; empty on platforms without a file log, where Log and Clear do
    // nothing.
    const std::string path;

private:
    const std::string m_lineEnd;
};
