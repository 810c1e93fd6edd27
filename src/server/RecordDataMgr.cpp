/*
 * Appends sent and received objects as JSON lines to a text file, through one recorder shared by
 * the whole process. Init opens the file, RecordSendData and RecordRecvData both go through
 * Record, and Close ends the recording. Without an open file the record calls do nothing, so
 * callers need not check IsOpen first.
 */
#include "server/RecordDataMgr.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Application.h"
#include "server/RPCData.h"
#include "sfs/Data.h"

namespace Orv {

namespace {

struct Recorder {
    std::unique_ptr<std::ofstream> file;
    std::string path;
};
Recorder& R() {
    static Recorder r;
    return r;
}

// A null object is written as "null" and a missing command as empty text, so each call still gives
// one record.
void Record(const RPCData& data, const std::shared_ptr<sfs::SFSObject>& object) {
    Recorder& r = R();
    if (!r.file) return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    *r.file << "[CMD:" << data.m_cmd.value_or("") << "][TimeStamp:" << seconds << "]-[Json:"
            << (object ? object->ToJson() : "null") << "]\n";
    // Flushed per record, so that lines already written do not wait in the stream's buffer if the
    // process dies.
    r.file->flush();
}

}  // namespace

void RecordDataMgr::Init() {
    // Any earlier recording ends first, so a failed Init leaves the recorder closed.
    Close();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d %02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(engine::Application::dataPath()).parent_path() / "RecordDatas";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / (std::string("RecordData_") + stamp + ".txt");
    // The name is exact to the second; a second Init within the same second empties the first
    // file. A folder that could not be created shows up here as a failed open.
    auto out = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (!*out) return;
    R().file = std::move(out);
    R().path = file.string();
}

void RecordDataMgr::RecordSendData(const RPCData& data) { Record(data, data.m_sendData); }
void RecordDataMgr::RecordRecvData(const RPCData& data) { Record(data, data.m_recvData); }

void RecordDataMgr::Close() {
    Recorder& r = R();
    if (!r.file) return;
    r.file->flush();
    r.file.reset();
    r.path.clear();
}

bool RecordDataMgr::IsOpen() { return R().file != nullptr; }
std::string RecordDataMgr::FilePath() { return R().path; }

}  // namespace Orv
