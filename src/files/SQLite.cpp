/*
 * Wraps SQLite connections for scripts and keeps the opened ones in two static registries: a set
 * that PauseAll, ResumAll and CloseAll walk, and a map by name from which Create reuses read-only
 * databases. The Init methods open and register a connection, Prepare fills the single statement
 * slot, Step and the column readers work on that slot, and Finalized empties it. A statement is
 * finalized before its connection closes. s_liveConnections follows each successful open and
 * close, so the library is shut down only when nothing is registered or open.
 */
#include "files/SQLite.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Debug.h"
#include "files/FileUtils.h"

namespace fs = std::filesystem;

namespace Orv {

// The set holds owning pointers, so a registered database stays alive without any other holder
// until Close or CloseAll drops it.
std::set<std::shared_ptr<SQLite>> SQLite::s_allSQLite;
std::map<std::string, std::shared_ptr<SQLite>> SQLite::s_allMapSQLite;
int SQLite::s_liveConnections = 0;

namespace {
// The text must contain "{0}": otherwise find gives npos and replace throws std::out_of_range.
std::string Format1(std::string text, const std::string& a) { return text.replace(text.find("{0}"), 3, a); }
}  // namespace

SQLite::~SQLite() {
    if (m_stmt) sqlite3_finalize(m_stmt);
    if (m_sqlite) {
        sqlite3_close_v2(m_sqlite);
        --s_liveConnections;
    }
}

std::shared_ptr<SQLite> SQLite::Create(const std::string& pathOrName) {
    // A remembered object is returned without another Init, so callers asking for the same name
    // share one connection and one statement slot.
    if (auto it = s_allMapSQLite.find(pathOrName); it != s_allMapSQLite.end()) return it->second;
    auto db = std::make_shared<SQLite>();
    if (!db->Init(pathOrName)) return nullptr;
    return db;
}

int SQLite::OpenConnection(const std::string& path, int flags) {
    // A second open on one object would otherwise lose the first connection.
    Finalized();
    CloseConnection(true);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc == SQLITE_OK) {
        m_sqlite = handle;
        // Counted only after a successful open; CloseConnection and the destructor take it back
        // when they release the handle.
        ++s_liveConnections;
    } else if (handle) {
        sqlite3_close_v2(handle);  // the library hands out a handle even when the open fails
    }
    return rc;
}

void SQLite::CloseConnection(bool v2) {
    if (!m_sqlite) return;
    // The slot's statement is finalized before, so a plain close succeeds; should it not,
    // the deferred close still releases the connection.
    if (v2 || sqlite3_close(m_sqlite) != SQLITE_OK) sqlite3_close_v2(m_sqlite);
    m_sqlite = nullptr;
    --s_liveConnections;
}

bool SQLite::Init(const std::string& pathOrName) {
    m_pathOrName = pathOrName;
    m_openFlag = SQLITE_OPEN_READONLY;
    const std::string fullPath = FileUtils::Instance()->FullPathForFilename(pathOrName);
    // No search root holds it: refuse, instead of letting the library open a private temporary one.
    if (fullPath.empty() || OpenConnection(fullPath, m_openFlag) != SQLITE_OK) {
        engine::Debug::LogWarning(Format1("SQLite can not open {0}", pathOrName));
        return false;
    }
    s_allSQLite.insert(shared_from_this());
    // try_emplace leaves an existing entry alone: a second object opened under the same name joins
    // the set, while Create goes on returning the first.
    s_allMapSQLite.try_emplace(pathOrName, shared_from_this());
    return true;
}

bool SQLite::InitAtWritablePath(const std::string& pathOrName) {
    const fs::path path = fs::path(FileUtils::Instance()->GetWritablePath()) / pathOrName;
    // The error_code overloads keep a failed folder check or creation from throwing; the failure
    // then shows up as an open that does not succeed.
    std::error_code ec;
    if (path.has_parent_path() && !fs::is_directory(path.parent_path(), ec)) fs::create_directories(path.parent_path(), ec);
    m_openFlag = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const bool ok = OpenConnection(path.string(), m_openFlag) == SQLITE_OK;
    // While the object is marked paused the connection opens but is not registered here, and the
    // stored name stays as it was. The live count still covers such a connection.
    if (ok && !m_isPause) {
        m_pathOrName = pathOrName;
        s_allSQLite.insert(shared_from_this());
    }
    if (!ok) {
        std::string text = "SQLite InitAtWritablePath {0} {1}";
        text = Format1(text, std::to_string(static_cast<long>(gettid())));
        engine::Debug::LogWarning(text.replace(text.find("{1}"), 3, "False"));
    }
    return ok;
}

bool SQLite::InitAtWritableFullPath(const std::string& pathOrName) {
    m_openFlag = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const bool ok = OpenConnection(pathOrName, m_openFlag) == SQLITE_OK;
    if (ok && !m_isPause) {
        m_pathOrName = pathOrName;
        s_allSQLite.insert(shared_from_this());
    }
    return ok;
}

int32_t SQLite::Prepare(const std::string& sql) {
    // This comes before the connection check, so even a SQLITE_MISUSE result leaves the slot
    // empty.
    Finalized();  // a statement still in the slot would otherwise never be finalized
    if (!m_sqlite) return SQLITE_MISUSE;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_sqlite, sql.data(), static_cast<int>(sql.size()), &m_stmt, &tail);
    if (tail) {
        // The tail points just past the compiled statement. For "SELECT 1; SELECT 2" used is 9, so
        // " SELECT 2" is logged and not run, while the returned code is still that of the first
        // statement.
        const auto used = static_cast<std::size_t>(tail - sql.data());
        if (used < sql.size()) engine::Debug::LogWarning(Format1("SQLite Prepare failed {0}", sql.substr(used)));
    }
    return rc;
}

// An empty slot is passed on as null, which the library answers with SQLITE_MISUSE.
int32_t SQLite::Step() { return sqlite3_step(m_stmt); }

int32_t SQLite::ColumnCount() { return sqlite3_column_count(m_stmt); }

int32_t SQLite::ColumnInt(int32_t index) { return m_stmt ? sqlite3_column_int(m_stmt, index) : 0; }

// The 64-bit value comes back as a double, which is exact for magnitudes up to 2^53
// (9007199254740992).
double SQLite::ColumnLong(int32_t index) {
    return m_stmt ? static_cast<double>(sqlite3_column_int64(m_stmt, index)) : 0.0;
}

double SQLite::ColumnDouble(int32_t index) { return m_stmt ? sqlite3_column_double(m_stmt, index) : 0.0; }

std::optional<std::string> SQLite::ColumnText(int32_t index) {
    if (!m_stmt) return std::nullopt;
    const auto* text = sqlite3_column_text(m_stmt, index);
    if (!text) return std::nullopt;
    // The byte count is asked for after the text, so it measures the UTF-8 form just fetched;
    // using it also keeps zero bytes inside the value. The copy is needed because the library's
    // pointer does not outlive the next step or finalize.
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index)));
}

void SQLite::Finalized() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

int32_t SQLite::Excute(const std::string& sql) {
    if (!m_sqlite) return SQLITE_MISUSE;
    char* message = nullptr;
    const int rc = sqlite3_exec(m_sqlite, sql.c_str(), nullptr, nullptr, &message);
    if (message) {
        if (*message) engine::Debug::LogWarning(Format1("SQLite Prepare failed {0}", message));
        // The message is allocated by the library, so it has to go back through sqlite3_free.
        sqlite3_free(message);
    }
    return rc;
}

// Uses the object's one statement slot, so a statement the caller had prepared is gone afterwards.
// The name is bound as a parameter, so quotes in it stay part of the name.
bool SQLite::IsTableExists(const std::string& tableName) {
    bool found = false;
    if (Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name=?1") == SQLITE_OK && m_stmt &&
        sqlite3_bind_text(m_stmt, 1, tableName.data(), static_cast<int>(tableName.size()), SQLITE_TRANSIENT) == SQLITE_OK)
        found = ColumnCount() > 0 && Step() == SQLITE_ROW;
    Finalized();
    return found;
}

void SQLite::Close() {
    Finalized();
    CloseConnection(true);
    // The registries may hold the last references; this one keeps the object alive while
    // m_pathOrName is still read after the first erase.
    auto self = shared_from_this();
    s_allSQLite.erase(self);
    s_allMapSQLite.erase(m_pathOrName);
    ShutdownIfIdle();
}

void SQLite::ShutdownIfIdle() {
    // Paused and unregistered connections both keep the library up.
    if (s_allSQLite.empty() && s_liveConnections == 0) sqlite3_shutdown();
}

// The object stays registered while its connection is closed, which lets ResumAll find it again.
void SQLite::Pause() {
    Finalized();
    CloseConnection(false);
    m_isPause = true;
}

void SQLite::Resume() {
    if (!m_isPause) return;
    // Init looks the name up in the search roots again and opens a new connection; a statement
    // prepared before the pause has to be prepared anew.
    if (m_openFlag == SQLITE_OPEN_READONLY) Init(m_pathOrName);
    m_isPause = false;
}

void SQLite::PauseAll() {
    const auto all = s_allSQLite;
    for (const auto& db : all) db->Pause();
}

void SQLite::ResumAll() {
    // Init inserts into the registry during a resume, so the walk goes over a copy, which also
    // holds a reference to each object.
    const auto all = s_allSQLite;
    for (const auto& db : all) db->Resume();
}

void SQLite::CloseAll() {
    // Pausing first closes the connections even of objects that callers still hold; clearing the
    // registries alone would only drop references.
    PauseAll();
    s_allSQLite.clear();
    s_allMapSQLite.clear();
}

// Only the name is forgotten: the object stays in the set with its connection, and the next Create
// for that name opens a new one.
void SQLite::RemoveSingleDB(const std::string& db) { s_allMapSQLite.erase(db); }

}  // namespace Orv
