#pragma once
// Local SQLite databases for scripts: read-only ones found through the search roots and
// writable ones in the writable folder. One connection and one prepared statement per object.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Orv {

class SQLite : public std::enable_shared_from_this<SQLite> {
public:
    static constexpr const char* Sqlite3secureDLL = "sqlite3secure";

    SQLite() = default;
    ~SQLite();
    SQLite(const SQLite&) = delete;
    SQLite& operator=(const SQLite&) = delete;

    // The read-only database remembered under that name, or a new one opened with Init; null
    // when that fails.
    static std::shared_ptr<SQLite> Create(const std::string& pathOrName);

    bool Init(const std::string& pathOrName);
    bool InitAtWritablePath(const std::string& pathOrName);
    bool InitAtWritableFullPath(const std::string& pathOrName);

    // Compiles the first statement of the text into the statement slot; the library's code.
    int32_t Prepare(const std::string& sql);
    int32_t Step();
    int32_t ColumnCount();
    int32_t ColumnInt(int32_t index);
    double ColumnLong(int32_t index);
    double ColumnDouble(int32_t index);
    std::optional<std::string> ColumnText(int32_t index);
    void Finalized();
    // Runs all statements of the text without result rows; the library's code.
    int32_t Excute(const std::string& sql);
    bool IsTableExists(const std::string& tableName);
    void Close();

    static void PauseAll();
    static void ResumAll();
    static void CloseAll();
    static void RemoveSingleDB(const std::string& db);

    void Pause();
    void Resume();

    bool IsOpen() const { return m_sqlite != nullptr; }
    bool IsPaused() const { return m_isPause; }
    bool HasStatement() const { return m_stmt != nullptr; }
    int32_t OpenFlag() const { return m_openFlag; }
    const std::string& PathOrName() const { return m_pathOrName; }
    // Connections open right now, registered or not; the library shuts down only at zero.
    static int LiveConnections() { return s_liveConnections; }
    static std::size_t RegisteredCount() { return s_allSQLite.size(); }

    std::string ToString() const { return "Orv.SQLite"; }

private:
    // Opens `path` with `flags`, closing a connection this object still holds first.
    int OpenConnection(const std::string& path, int flags);
    // Closes the held connection (if any); `v2` chooses sqlite3_close_v2.
    void CloseConnection(bool v2);
    static void ShutdownIfIdle();

    sqlite3* m_sqlite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int32_t m_openFlag = 0;
    bool m_isPause = false;
    std::string m_pathOrName;

    static std::set<std::shared_ptr<SQLite>> s_allSQLite;
    static std::map<std::string, std::shared_ptr<SQLite>> s_allMapSQLite;
    static int s_liveConnections;
};

// Script-only helpers registered on SQLite's class.
struct SQLiteLuaExtension {
    // Gives nothing (nil for scripts).
    static void ToTable(SQLite& sqlite) {}
    static void FromTable(SQLite& sqlite) {}
};

}  // namespace Orv
