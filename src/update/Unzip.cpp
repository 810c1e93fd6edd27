#include "update/Unzip.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "app/FailPoint.h"
#include "engine/ThreadPool.h"
#include "files/PackageArchive.h"
#include "files/PathUtil.h"
#include "update/ZipExtractor.h"

namespace Orv {

namespace {

std::atomic<int32_t> g_unzipProgress{1};
std::atomic<int32_t> g_unzipFinish{2};

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max())); }

}  // namespace

// UnzipEvent ----------------------------------------------------------------------------------

int32_t UnzipEvent::UnzipProgress() { return g_unzipProgress.load(); }
void UnzipEvent::SetUnzipProgress(int32_t v) { g_unzipProgress.store(v); }
int32_t UnzipEvent::UnzipFinish() { return g_unzipFinish.load(); }
void UnzipEvent::SetUnzipFinish(int32_t v) { g_unzipFinish.store(v); }

void UnzipEvent::Operate() {
    if (m_unzip) m_unzip->Deliver(*this);
}

void UnzipEvent::Reset() {
    m_unzip.reset();
    m_error.reset();
    SetCurCount(0);
    SetTotalCount(0);
    m_eventType = 0;
}

// Unzip ---------------------------------------------------------------------------------------

Unzip::Unzip(std::string srcZipPath, std::string destPath)
    : m_srcZipPath(std::move(srcZipPath)), m_destPath(std::move(destPath)), m_ignoreFile{".DS_Store"} {}

Unzip::~Unzip() = default;

std::shared_ptr<Unzip> Unzip::Create(const std::string& srcZipPath, const std::string& destPath) {
    std::string dest = pathutil::Normalise(destPath);
    if (!dest.empty() && dest.back() != '/') dest.push_back('/');
    if (!dest.empty()) {
        std::error_code ec;  // a folder that cannot be made fails the extraction, with the reason
        std::filesystem::create_directories(dest, ec);
    }
    return std::shared_ptr<Unzip>(new Unzip(pathutil::Normalise(srcZipPath), std::move(dest)));
}

ErrorPtr Unzip::CreateError(int32_t code, const std::optional<std::string>& message) {
    return std::make_shared<Error>(ErrorDomain::Unzip, code, message, 0);
}

ErrorPtr Unzip::GetError() const {
    std::lock_guard lock(m_errorLock);
    return m_error;
}

void Unzip::SetError(const std::string& text) {
    auto error = CreateError(-1, text);
    std::lock_guard lock(m_errorLock);
    m_error = std::move(error);
}

bool Unzip::Opened(std::shared_ptr<PackageArchive> archive, const std::string& reason) {
    if (!archive) {
        SetError(reason);
        return false;
    }
    Close();
    m_zipFile = std::move(archive);
    return true;
}

bool Unzip::Open() {
    std::string reason;
    auto archive = PackageArchive::TryOpen(m_srcZipPath, EntryNames::Raw, reason);
    return Opened(std::move(archive), m_srcZipPath + ": " + reason);
}

bool Unzip::OpenWithStream(PackageInputStream& stream) {
    std::vector<uint8_t> bytes;
    try {
        uint8_t chunk[64 * 1024];
        while (const std::size_t n = stream.Read(chunk, sizeof chunk)) bytes.insert(bytes.end(), chunk, chunk + n);
    } catch (const std::exception& e) {
        SetError(e.what());
        return false;
    }
    return OpenWithStream(std::move(bytes));
}

bool Unzip::OpenWithStream(std::vector<uint8_t> bytes) {
    std::string reason;
    auto archive = PackageArchive::TryOpenMemory(std::move(bytes), m_srcZipPath, EntryNames::Raw, reason);
    return Opened(std::move(archive), "the archive stream: " + reason);
}

void Unzip::AddIgnoreEntry(const std::string& fileName) { m_ignoreFile.insert(pathutil::Normalise(fileName)); }

bool Unzip::Ignored(const std::set<std::string>& ignore, const std::string& name) {
    return std::any_of(ignore.begin(), ignore.end(), [&](const std::string& prefix) { return pathutil::StartsWith(name, prefix); });
}

void Unzip::RequireOpen(const char* member) const {
    if (!m_zipFile) throw std::runtime_error(std::string(member) + ": the archive is not open");
}

void Unzip::RequireIdle() const {
    if (m_running.load()) throw std::runtime_error("an extraction is already running");
}

int32_t Unzip::EntryCount() {
    RequireOpen("EntryCount");
    return Clamp32(m_zipFile->EntryCount());
}

// The worker mode ------------------------------------------------------------------------------

void Unzip::AsynUnzip() {
    RequireOpen("AsynUnzip");
    RequireIdle();
    if (InWalk()) throw std::runtime_error("an extraction is already running");
    m_running = true;
    m_deliveredCount = 0;
    m_postedCount = 0;
    m_postedTotal = 0;
    // The worker gets its own hold on the archive and a copy of the ignore list, so nothing it
    // reads changes under it.
    auto self = shared_from_this();
    engine::ThreadPool::QueueUserWorkItem(
        [self, archive = m_zipFile, ignore = m_ignoreFile] { self->RunWorker(archive, ignore); });
}

void Unzip::RunWorker(std::shared_ptr<PackageArchive> archive, std::set<std::string> ignore) {
    try {
        const int64_t total = archive->EntryCount();
        ZipExtractor extractor(archive, m_destPath, UnzipLimits::Current().BudgetFor(archive->ArchiveSize()));
        for (int64_t i = 0; i < total; ++i) {
            if (!m_unzipEvent) {
                m_unzipEvent = std::make_shared<UnzipEvent>(shared_from_this());
                m_unzipEvent->SetEventType(UnzipEvent::UnzipProgress());
            }
            m_unzipEvent->SetTotalCount(Clamp32(total));
            m_unzipEvent->SetCurCount(Clamp32(i + 1));
            m_postedTotal = Clamp32(total);
            m_postedCount = Clamp32(i + 1);
            Runloop::Add(m_unzipEvent);

            const auto entry = archive->Entry(i);
            if (!entry) {
                SetError("entry " + std::to_string(i) + ": its header cannot be read");
                break;
            }
            if (Ignored(ignore, entry->name)) continue;
            const auto result = extractor.Extract(*entry);
            if (!result.ok()) {
                SetError(result.error);
                break;
            }
            failpoint::Hit("unzip.entry-written");
        }
    } catch (const std::exception& e) {
        SetError(e.what());
    } catch (...) {
        SetError("unknown failure while extracting");
    }
    m_unzipEvent.reset();
    auto finish = std::make_shared<UnzipEvent>(shared_from_this());
    finish->SetEventType(UnzipEvent::UnzipFinish());
    finish->SetError(GetError());
    Runloop::Add(finish);
}

void Unzip::Operate(const std::shared_ptr<UnzipEvent>& unzipEvent) {
    if (unzipEvent) Deliver(*unzipEvent);
}

void Unzip::DeliverProgress(int32_t cur, int32_t total) {
    m_curProcess = static_cast<float>(static_cast<double>(cur) / static_cast<double>(total));
    m_deliveredCount = cur;
    if (auto cb = OnUnzipProgressCallback) cb->Invoke(shared_from_this(), cur, total);
}

void Unzip::Deliver(const UnzipEvent& evt) {
    const int32_t type = evt.GetEventType();
    if (type == UnzipEvent::UnzipProgress()) {
        const int32_t total = evt.GetTotalCount();
        if (total != 0) DeliverProgress(evt.GetCurCount(), total);
    } else if (type == UnzipEvent::UnzipFinish()) {
        // The run loop drops a report added while the progress item runs, so the last pair may
        // still be pending: it goes first.
        const int32_t total = m_postedTotal.load();
        const int32_t cur = m_postedCount.load();
        if (total != 0 && cur > m_deliveredCount) DeliverProgress(cur, total);
        m_zipFile.reset();
        m_running = false;
        if (auto cb = OnUnzipFinishCallback) cb->Invoke(shared_from_this(), evt.GetError());
    }
}

// The step mode ---------------------------------------------------------------------------------

bool Unzip::InWalk() const { return m_zipFile && m_iterator >= 0 && m_iterator < m_zipFile->EntryCount(); }

void Unzip::BeginUnzip() {
    RequireOpen("BeginUnzip");
    RequireIdle();
    m_iterator = -1;
    m_stepExtractor = std::make_unique<ZipExtractor>(m_zipFile, m_destPath,
                                                     UnzipLimits::Current().BudgetFor(m_zipFile->ArchiveSize()));
}

bool Unzip::HasNextEntry() {
    if (!m_zipFile) return false;
    if (m_iterator + 1 >= m_zipFile->EntryCount()) {
        m_iterator = m_zipFile->EntryCount();
        m_stepExtractor.reset();
        return false;
    }
    ++m_iterator;
    return true;
}

bool Unzip::UnzipNextEntry() {
    if (!InWalk()) throw std::runtime_error("UnzipNextEntry: the walk is not on an entry");
    const auto entry = m_zipFile->Entry(m_iterator);
    if (!entry) {
        SetError("entry " + std::to_string(m_iterator) + ": its header cannot be read");
        return false;
    }
    return UnzipEntry(entry->name);
}

void Unzip::EndUnzip() {
    m_iterator = -1;
    m_stepExtractor.reset();
}

bool Unzip::UnzipEntry(const std::string& entryName) {
    RequireOpen("UnzipEntry");
    RequireIdle();
    if (Ignored(m_ignoreFile, entryName)) return true;
    const auto index = m_zipFile->FirstIndexOf(entryName);
    if (!index) throw std::runtime_error("UnzipEntry: no entry \"" + entryName + "\" in the archive");
    const auto entry = m_zipFile->Entry(*index);
    if (!entry) {
        SetError(entryName + ": its header cannot be read");
        return false;
    }
    // Inside a walk the walk's writer counts the bytes; a lone call is an extraction of its own.
    std::unique_ptr<ZipExtractor> lone;
    ZipExtractor* extractor = InWalk() && m_stepExtractor ? m_stepExtractor.get() : nullptr;
    if (!extractor) {
        lone = std::make_unique<ZipExtractor>(m_zipFile, m_destPath, UnzipLimits::Current().BudgetFor(m_zipFile->ArchiveSize()));
        extractor = lone.get();
    }
    const auto result = extractor->Extract(*entry);
    if (result.outcome == ZipExtractor::Outcome::FolderFailed) throw std::runtime_error(result.error);
    if (!result.ok()) {
        SetError(result.error);
        return false;
    }
    return true;
}

void Unzip::UnZipSync() {
    BeginUnzip();
    while (HasNextEntry()) {
        try {
            UnzipNextEntry();
        } catch (const std::exception& e) {
            SetError(e.what());  // a folder that cannot be made: noted, and the walk goes on
        }
    }
    EndUnzip();
}

void Unzip::Close() {
    m_zipFile.reset();
    m_iterator = -1;
    m_stepExtractor.reset();
}

}  // namespace Orv
