#pragma once
// The silent updater: fetches in the background one zip archive per application version from
// an address prefix that scripts set, unpacks it into the writable "SilentUpdate" folder (a
// search root in front of the package) and records the installed version in the marker
// "silentUpdate.txt". While a step runs, a bundle that is missing makes it ask the scripts to
// open a wait, which it closes once the content is in place.
//
// The set never shows half unpacked: the archive is unpacked into a staging folder beside
// "SilentUpdate" ("SilentUpdate" + kUnpackingSuffix), which gets the marker and is then renamed
// to "SilentUpdate" + kReadySuffix (the commit); the swap hands "SilentUpdate" (by then only the
// archive) to the background deleter and renames the ready folder in its place. Init finishes
// what a crash interrupted: a ready folder is swapped in, a staging folder deleted.
//
// Main thread only; the download and the extraction report on the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {
class HttpDownloadTask;
class Timer;
class Unzip;
}  // namespace Orv

class SilentUpdateMgr : public std::enable_shared_from_this<SilentUpdateMgr> {
public:
    static constexpr int32_t NoneStep = 0;
    static constexpr int32_t DownloadStep = 1;
    static constexpr int32_t UnzipStep = 2;
    // The delay before a failed download is tried again, in unscaled seconds.
    static constexpr float interval_time = 8.0f;
    static constexpr const char* kMarkerName = "silentUpdate.txt";
    // Names beside "SilentUpdate": the set being unpacked, and the whole set waiting for its
    // swap. Neither ends in the deleter's "Temp".
    static constexpr const char* kUnpackingSuffix = ".unpacking";
    static constexpr const char* kReadySuffix = ".ready";

    // Failed extractions in a row (in one launch) after which no new download starts until
    // StartUpdate. The setting: ORV_SILENT_UPDATE_MAX_FAILED_UNZIPS (a positive whole number) when
    // the process starts, or SetFailedUnzipCap.
    static constexpr int32_t kDefaultFailedUnzipCap = 3;
    static constexpr const char* kFailedUnzipCapVariable = "ORV_SILENT_UPDATE_MAX_FAILED_UNZIPS";
    static int32_t FailedUnzipCap();
    // 0 or less forgets a set value, so the environment is read again.
    static void SetFailedUnzipCap(int32_t cap);

    // The single instance, made on first use.
    static std::shared_ptr<SilentUpdateMgr> Instance();
    // A separate object with the initial values (the scripts' "New"); the framework never uses it.
    static std::shared_ptr<SilentUpdateMgr> New();

    // At launch: finishes an interrupted swap, loads the packaged "version" text and reads the
    // marker.
    void Init();
    // Sets the switch and the prefix; unless this version is installed, or an archive or a part
    // of one waits, clears "SilentUpdate". forceUpdate is not used.
    void Ready(bool forceUpdate, bool isOpen, const std::string& updateUriPrefix);
    bool CanUpdate() const { return mIsOpen && !mUpdateUriPrefix.empty(); }
    // The marker's version equals Version (exact comparison).
    bool IsFinish() const { return mZipVer == Version(); }
    // Runs the update step, clears the wait flag and asks for a wait when a step runs.
    void StartUpdate();
    // Asked by the bundle loader with the name of a bundle that is missing (the name is not
    // read). When no wait is open and a step runs, asks mOpenWaitCallBack; a true answer opens
    // the wait until the content is in place.
    void WaitUpdate(const std::string& fullName);
    // Stops and forgets the pending retry; a running download or extraction goes on.
    void Stop();
    // The packaged version text, or the application's version when there is none.
    std::string Version() const;

    ORV_CALLBACK_TYPE(OpenWaitCallBack, "SilentUpdateMgr.OpenWaitCallBack", bool());
    ORV_CALLBACK_TYPE(GetProgressCallBack, "SilentUpdateMgr.GetProgressCallBack",
                      void(int32_t step, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(EndWaitCallBack, "SilentUpdateMgr.EndWaitCallBack", void(Orv::ErrorPtr error));

    // Set by scripts; each may be null (no callback).
    std::shared_ptr<OpenWaitCallBack> mOpenWaitCallBack;
    std::shared_ptr<GetProgressCallBack> mGetProgressCallBack;
    std::shared_ptr<EndWaitCallBack> mEndWaitCallBack;
    int32_t threadCount = 1;

    // The state, for the host and tests.
    int32_t CurStep() const { return mCurStep; }
    bool IsWait() const { return mIsWait; }
    const std::string& ZipVer() const { return mZipVer; }
    const std::string& UpdateUriPrefix() const { return mUpdateUriPrefix; }
    bool RetryPending() const { return m_timer != nullptr; }
    // The archive's path in "SilentUpdate" and its address.
    std::string ArchivePath() const;
    std::string DownloadUrl() const;

    std::string ToString() const { return "SilentUpdateMgr"; }

private:
    SilentUpdateMgr() = default;

    void RefreshZipVer();
    void UpdateStep();
    void OnDownloadProgress(int32_t csize, int32_t size);
    void OnDownloadFinish(Orv::ErrorPtr error);
    void BeginUnzip();
    void OnUnzipProgress(int32_t cur, int32_t total);
    void OnUnzipFinish(Orv::ErrorPtr error);
    // Marks the unpacked set and renames it to the ready name; throws when either fails.
    void Commit(const std::string& staging);
    // The ready set becomes "SilentUpdate"; false, logged, when it cannot move in (it waits for
    // the next Init).
    bool SwapIn(const std::string& ready);
    void SendEvent(const std::string& eventId, const std::string& stepNumId);

    std::string mUpdateUriPrefix;
    int32_t mCurStep = NoneStep;
    bool mIsWait = false;
    bool mIsOpen = false;
    std::string mZipVer;
    std::string mVersion;
    std::shared_ptr<Orv::HttpDownloadTask> m_downloadTask;
    std::shared_ptr<Orv::Timer> m_timer;
    std::shared_ptr<Orv::Unzip> m_unzip;  // the running extraction
    int32_t m_failedUnzips = 0;           // failed extractions in a row
};
