#include "SilentUpdateMgr.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/FailPoint.h"
#include "app/Timer.h"
#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "files/AtomicFile.h"
#include "files/FileDeleter.h"
#include "files/FileUtils.h"
#include "http/HttpDownloadTask.h"
#include "native/DeviceUtil.h"
#include "native/GameAnalytics.h"
#include "native/SDKCenter.h"
#include "update/Unzip.h"
#include "update/UpdateManager.h"

namespace fs = std::filesystem;
using Orv::ErrorPtr;

namespace {

int32_t g_failedUnzipCap = 0;  // 0: not set, read the environment

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Hands a file or folder to the background deleter when it is there.
void DeleteIfThere(const std::string& path) {
    auto deleter = Orv::FileDeleter::Create(path);
    if (deleter->Open()) deleter->AsynHandleFile();
}

std::string Trim(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    const size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

std::string SilentRoot() { return Orv::UpdateManager::Instance()->FullSilentUpdatePath(); }

}  // namespace

int32_t SilentUpdateMgr::FailedUnzipCap() {
    if (g_failedUnzipCap > 0) return g_failedUnzipCap;
    if (const char* text = std::getenv(kFailedUnzipCapVariable)) {
        int32_t value = 0;
        const char* end = text + std::strlen(text);
        const auto r = std::from_chars(text, end, value);
        if (r.ec == std::errc() && r.ptr == end && value > 0) return value;
    }
    return kDefaultFailedUnzipCap;
}

void SilentUpdateMgr::SetFailedUnzipCap(int32_t cap) { g_failedUnzipCap = cap > 0 ? cap : 0; }

std::shared_ptr<SilentUpdateMgr> SilentUpdateMgr::Instance() {
    static std::shared_ptr<SilentUpdateMgr> instance = New();
    return instance;
}

std::shared_ptr<SilentUpdateMgr> SilentUpdateMgr::New() { return std::shared_ptr<SilentUpdateMgr>(new SilentUpdateMgr()); }

std::string SilentUpdateMgr::Version() const { return mVersion.empty() ? Orv::DeviceUtil::SystemVersion() : mVersion; }

std::string SilentUpdateMgr::ArchivePath() const { return SilentRoot() + "/" + Version() + ".zip"; }

std::string SilentUpdateMgr::DownloadUrl() const { return mUpdateUriPrefix + "/" + Version() + ".zip"; }

void SilentUpdateMgr::Init() {
    const std::string root = SilentRoot();
    const std::string staging = root + kUnpackingSuffix;
    const std::string ready = root + kReadySuffix;
    for (const auto& p : {root, staging, ready}) Orv::FileDeleter::DeleteLeftovers(p);
    // A set cut off while unpacking is dropped; a whole one that missed its swap moves in.
    DeleteIfThere(staging);
    if (Exists(ready)) SwapIn(ready);

    if (auto text = engine::Resources::Load<engine::TextAsset>("version")) mVersion = text->text();
    RefreshZipVer();
}

void SilentUpdateMgr::RefreshZipVer() {
    mZipVer.clear();
    auto bytes = Orv::FileUtils::Instance()->GetDataFromFile(kMarkerName);
    if (!bytes || bytes->empty()) return;
    const std::string text(bytes->begin(), bytes->end());
    const size_t eq = text.find('=');
    if (eq == std::string::npos || text.find('=', eq + 1) != std::string::npos) return;
    mZipVer = Trim(text.substr(eq + 1));
}

void SilentUpdateMgr::Ready(bool /*forceUpdate*/, bool isOpen, const std::string& updateUriPrefix) {
    mIsOpen = isOpen;
    mUpdateUriPrefix = updateUriPrefix;
    if (IsFinish()) return;
    const std::string archive = ArchivePath();
    if (Exists(archive)) return;
    for (int32_t i = 0; i < threadCount; ++i)
        if (Exists(archive + std::to_string(i) + ".temp")) return;
    const std::string root = SilentRoot();
    auto deleter = Orv::FileDeleter::Create(root);
    deleter->Open();
    deleter->AsynHandleFile();
    DeleteIfThere(root + kUnpackingSuffix);
    RefreshZipVer();
}

void SilentUpdateMgr::UpdateStep() {
    if (!CanUpdate() || mCurStep != NoneStep) return;
    if (IsFinish()) return;
    const std::string archive = ArchivePath();
    if (Exists(archive)) {
        engine::Debug::LogWarning("RestartUnzip");
        BeginUnzip();
        return;
    }
    mCurStep = DownloadStep;
    const std::string url = DownloadUrl();
    if (!m_downloadTask) {
        m_downloadTask = std::make_shared<Orv::HttpDownloadTask>(url);
        std::weak_ptr<SilentUpdateMgr> weak = weak_from_this();
        m_downloadTask->OnTaskProgressCallback = Orv::HttpDownloadTask::OnTaskProgress::FromFunction(
            [weak](std::shared_ptr<Orv::HttpDownloadTask>, int32_t csize, int32_t size) {
                if (auto self = weak.lock()) self->OnDownloadProgress(csize, size);
            });
        m_downloadTask->OnTaskFinishCallback = Orv::HttpDownloadTask::OnTaskFinish::FromFunction(
            [weak](std::shared_ptr<Orv::HttpDownloadTask>, ErrorPtr error, std::shared_ptr<std::vector<uint8_t>>) {
                if (auto self = weak.lock()) self->OnDownloadFinish(std::move(error));
            });
    }
    m_downloadTask->DownloadToFile(threadCount, archive);
    engine::Debug::LogWarning("StartUpdate:" + url);
    SendEvent("silent_update_start", "C8240");
}

void SilentUpdateMgr::OnDownloadProgress(int32_t csize, int32_t size) {
    engine::InvokeIfSet(mGetProgressCallBack, mCurStep, csize, size);
}

void SilentUpdateMgr::OnDownloadFinish(ErrorPtr error) {
    mCurStep = NoneStep;
    if (error) {
        std::weak_ptr<SilentUpdateMgr> weak = weak_from_this();
        m_timer = std::make_shared<Orv::Timer>(
            [weak](const std::shared_ptr<Orv::Timer>& fired) {
                auto self = weak.lock();
                if (!self || self->m_timer != fired) return;
                self->m_timer.reset();
                self->UpdateStep();
            },
            interval_time, 1, true);
        m_timer->Start();
        return;
    }
    engine::Debug::LogWarning("DownloadZipCompletion");
    SendEvent("silent_update_end", "C8260");
    BeginUnzip();
}

void SilentUpdateMgr::BeginUnzip() {
    if (mCurStep == UnzipStep) return;
    const std::string archive = ArchivePath();
    if (!Exists(archive)) {
        UpdateStep();
        return;
    }
    mCurStep = UnzipStep;
    // A staging folder still there (its deleter could not move it) must not mix into this set.
    const std::string staging = SilentRoot() + kUnpackingSuffix;
    DeleteIfThere(staging);
    m_unzip = Orv::Unzip::Create(archive, staging);
    std::weak_ptr<SilentUpdateMgr> weak = weak_from_this();
    m_unzip->OnUnzipProgressCallback =
        Orv::Unzip::OnUnzipProgress::FromFunction([weak](std::shared_ptr<Orv::Unzip>, int32_t cur, int32_t total) {
            if (auto self = weak.lock()) self->OnUnzipProgress(cur, total);
        });
    m_unzip->OnUnzipFinishCallback = Orv::Unzip::OnUnzipFinish::FromFunction([weak](std::shared_ptr<Orv::Unzip>, ErrorPtr error) {
        if (auto self = weak.lock()) self->OnUnzipFinish(std::move(error));
    });
    if (!m_unzip->Open()) {
        OnUnzipFinish(Orv::Unzip::CreateError(-1, std::string("zip cannot be opened")));
        return;
    }
    m_unzip->AsynUnzip();
    engine::Debug::LogWarning("StartUnzip:" + archive);
}

void SilentUpdateMgr::OnUnzipProgress(int32_t cur, int32_t total) {
    engine::InvokeIfSet(mGetProgressCallBack, mCurStep, cur, total);
}

void SilentUpdateMgr::OnUnzipFinish(ErrorPtr error) {
    mCurStep = NoneStep;
    const std::string staging = SilentRoot() + kUnpackingSuffix;
    m_unzip.reset();
    if (!error) {
        try {
            Commit(staging);
        } catch (const std::exception& e) {
            error = Orv::Unzip::CreateError(-1, std::string("the unpacked set cannot be committed: ") + e.what());
            engine::Debug::LogError("SilentUpdate: " + *error->Description());
        }
    }
    if (!error) {
        if (!SwapIn(SilentRoot() + kReadySuffix)) return;
        m_failedUnzips = 0;
        Orv::AssetsUtils::Loader()->RemoveInvalidBundle();
        engine::Debug::LogWarning("UnZipCompletion Success");
        RefreshZipVer();
        engine::InvokeIfSet(mEndWaitCallBack, ErrorPtr());
        mIsWait = false;
        return;
    }
    engine::Debug::LogWarning("UnZipCompletion Fail");
    auto deleter = Orv::FileDeleter::Create(SilentRoot());
    deleter->Open();
    deleter->AsynHandleFile();
    DeleteIfThere(staging);
    RefreshZipVer();
    const int32_t cap = FailedUnzipCap();
    if (++m_failedUnzips >= cap) {
        engine::Debug::LogWarning("SilentUpdate: extraction failed " + std::to_string(cap) +
                                  " times in a row; waiting for StartUpdate");
        return;
    }
    UpdateStep();
}

void SilentUpdateMgr::Commit(const std::string& dir) {
    // The marker the archive brought is kept; otherwise this version's goes in.
    const std::string marker = dir + "/" + kMarkerName;
    if (!Exists(marker)) {
        const std::string text = "version=" + Version();
        Orv::AtomicFileWriter writer(marker);
        writer.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        writer.Commit();
    }
    // A ready set that an earlier swap left behind is older than this one.
    const std::string ready = SilentRoot() + kReadySuffix;
    DeleteIfThere(ready);
    fs::rename(dir, ready);
    Orv::failpoint::Hit("silent.committed");
}

bool SilentUpdateMgr::SwapIn(const std::string& ready) {
    const std::string root = SilentRoot();
    DeleteIfThere(root);
    try {
        Orv::failpoint::Hit("silent.swap-in");
        fs::rename(ready, root);
    } catch (const std::exception& e) {
        engine::Debug::LogError("SilentUpdate: cannot move the unpacked set \"" + ready + "\" to \"" + root +
                                "\"; it waits for the next launch: " + e.what());
        RefreshZipVer();
        return false;
    }
    // Answers remembered before the swap may name a file the new set now stands in front of.
    Orv::FileUtils::Instance()->PurgeCachedEntries();
    return true;
}

void SilentUpdateMgr::StartUpdate() {
    m_failedUnzips = 0;
    UpdateStep();
    mIsWait = false;
    WaitUpdate("");
}

void SilentUpdateMgr::WaitUpdate(const std::string& /*fullName*/) {
    if (mIsWait || mCurStep == NoneStep) return;
    if (mOpenWaitCallBack && mOpenWaitCallBack->Invoke()) mIsWait = true;
}

void SilentUpdateMgr::Stop() {
    if (!m_timer) return;
    m_timer->Stop();
    m_timer.reset();
}

void SilentUpdateMgr::SendEvent(const std::string& eventId, const std::string& stepNumId) {
    if (stepNumId.empty()) return;
    auto data = std::make_shared<Orv::StringDictionary>();
    data->Add("stepnumid", stepNumId);
    data->Add("version", mZipVer);
    Orv::SDKCenter::GetGameAnalytics()->CommitCustomEvent(eventId, data);
}
