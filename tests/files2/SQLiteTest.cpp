// SQLite: opening through the search roots and in the writable folder, the one statement slot,
// typed columns, the table test, pausing and closing all, and the library's shut-down.
#include <sqlite3.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "files/SQLite.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Orv::SQLite;

// Makes a database file with the given SQL, outside the class under test.
void MakeDb(const std::string& path, const std::string& sql) {
    // sqlite3_open creates a missing file but not its folders, so the parent has to exist first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // without a usable database.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The library accepts configuration only while it is shut down.
bool LibraryIsShutDown() { return sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 1200, 100) == SQLITE_OK; }

class SQLiteTest : public ::testing::Test {
protected:
    // Every test starts with a new application and its own game.db. The rows are picked for their
    // edges: row 2 has a NULL name, and the id of row 3 is 2^53 + 1, the first whole number a
    // double cannot hold. The view, the index and the table with a quote in its name serve the
    // table test.
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(
            testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        // "Update" is one of the writable search roots.
        MakeDb(app->Writable() + "/Update/game.db",
               "CREATE TABLE items(id INTEGER, name TEXT, price REAL);"
               "INSERT INTO items VALUES(1, 'sword', 2.5), (2, NULL, 0.25), (9007199254740993, '\xe5\x89\x91', 1);"
               "CREATE VIEW cheap AS SELECT * FROM items; CREATE INDEX by_name ON items(name);"
               "CREATE TABLE \"it's\"(x);");
    }
    bool Ok(const std::string& expr) { return app->Eval<bool>(expr); }
    std::unique_ptr<testsupport::AppHarness> app;
};

TEST_F(SQLiteTest, CreateRemembersTheOpenDatabaseUntilItCloses) {
    app->Run("A = Orv.SQLite.Create('game.db'); B = Orv.SQLite.Create('game.db')");
    // rawequal compares identity, so the second Create must hand back the same object and not just
    // an equal one.
    EXPECT_TRUE(Ok("A ~= nil and rawequal(A, B)"));
    // Close also takes the name off the register, so the next Create opens a new object instead of
    // returning the closed one.
    app->Run("A:Close(); C = Orv.SQLite.Create('game.db')");
    EXPECT_TRUE(Ok("C ~= nil and not rawequal(A, C)"));
    EXPECT_EQ(app->Eval<int>("A:Prepare('SELECT 1')"), SQLITE_MISUSE);  // A has no connection any more
    EXPECT_EQ(app->Eval<int>("C:Prepare('SELECT 1')"), SQLITE_OK);
}

TEST_F(SQLiteTest, RemoveSingleDBOpensASecondConnectionAndKeepsTheFirst) {
    app->Run("A = Orv.SQLite.Create('game.db'); Orv.SQLite.RemoveSingleDB('game.db'); B = Orv.SQLite.Create('game.db')");
    EXPECT_TRUE(Ok("B ~= nil and not rawequal(A, B)"));
    // The Lua expression gives Step's code only if Prepare returned 0. A failed Prepare gives
    // false, which cannot pass for SQLITE_ROW.
    EXPECT_EQ(app->Eval<int>("A:Prepare('SELECT count(*) FROM items') == 0 and A:Step()"), SQLITE_ROW);
    EXPECT_EQ(app->Eval<int>("A:ColumnInt(0)"), 3);
    // A keeps its connection although its name was removed, so it counts beside B.
    EXPECT_EQ(SQLite::LiveConnections(), 2);
}

TEST_F(SQLiteTest, ReadsRowsWithTypedColumns) {
    // The rows come in the order they were inserted. A NULL name reads as nil, which tostring
    // turns into text. The third id is 2^53 + 1, whose low 32 bits are 1, so its row begins with 1
    // like the first.
    app->Run(R"(D = Orv.SQLite.Create('game.db')
                assert(D:Prepare('SELECT id, name, price FROM items ORDER BY rowid') == Orv.SQLite.SQLITE_OK)
                Rows = {}
                while D:Step() == Orv.SQLite.SQLITE_ROW do
                  Rows[#Rows + 1] = D:ColumnInt(0) .. '|' .. tostring(D:ColumnText(1)) .. '|' .. D:ColumnDouble(2)
                end
                Cols = D:ColumnCount(); D:Finalized(); Last = D:Step())");
    // ColumnInt keeps the low 32 bits of a larger integer.
    EXPECT_EQ(app->Eval<std::string>("table.concat(Rows, ',')"), "1|sword|2.5,2|nil|0.25,1|\xe5\x89\x91|1");
    // Cols was read before Finalized. Afterwards there is no statement whose columns could be
    // counted.
    EXPECT_EQ(app->Eval<int>("Cols"), 3);
    EXPECT_EQ(app->Eval<int>("Last"), SQLITE_MISUSE);  // the slot is empty after Finalized
}

TEST_F(SQLiteTest, ColumnLongAbove2To53ComesBackAsTheNearestDouble) {
    app->Run("D = Orv.SQLite.Create('game.db'); D:Prepare('SELECT id FROM items WHERE price = 1'); D:Step()");
    // The stored id 9007199254740993 lies halfway between two doubles, ...992 and ...994, and the
    // tie goes to the even one, 2^53.
    EXPECT_EQ(app->Eval<double>("D:ColumnLong(0)"), 9007199254740992.0);
    EXPECT_TRUE(Ok("D:ColumnLong(0) == 2^53"));
}

TEST_F(SQLiteTest, WithoutAStatementReadsGiveZerosAndNil) {
    // New gives an object with no connection, so the calls below have neither a database nor a
    // statement to work on. Column reads fall back to 0 or nil, while Step and Excute say
    // SQLITE_MISUSE.
    app->Run("D = Orv.SQLite.New()");
    EXPECT_EQ(app->Eval<int>("D:ColumnInt(0)"), 0);
    EXPECT_EQ(app->Eval<double>("D:ColumnLong(0) + D:ColumnDouble(0)"), 0.0);
    EXPECT_TRUE(Ok("D:ColumnText(0) == nil"));
    EXPECT_EQ(app->Eval<int>("D:Step()"), SQLITE_MISUSE);
    EXPECT_EQ(app->Eval<int>("D:ColumnCount()"), 0);
    EXPECT_EQ(app->Eval<int>("D:Excute('CREATE TABLE t(x)')"), SQLITE_MISUSE);
    app->Run("D:Finalized(); D:Close()");
}

TEST_F(SQLiteTest, PrepareTakesTheFirstStatementAndWarnsWithTheRest) {
    // The warning is a fixed text followed by whatever is left after the first statement. In the
    // second case that is a single space, which is why the expected text ends in two. When nothing
    // follows the semicolon there is no warning.
    const struct {
        const char* sql;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"SELECT 1; SELECT 2", "SQLite Prepare failed  SELECT 2"},
        {"SELECT 1; ", "SQLite Prepare failed  "},
        {"SELECT 1;", nullptr},
        {"SELECT '\xe4\xb8\xad\xe6\x96\x87' AS t", nullptr},
    };
    app->Run("D = Orv.SQLite.Create('game.db')");
    for (const auto& c : cases) {
        // A new capture for each case, so a warning from an earlier one cannot be counted here.
        testsupport::LogCapture log;
        // Lua's long brackets take the SQL as it is, with its quotes unescaped.
        app->Run(std::string("S = [[") + c.sql + "]]");
        EXPECT_EQ(app->Eval<int>("D:Prepare(S)"), SQLITE_OK) << c.sql;
        EXPECT_EQ(app->Eval<int>("D:Step()"), SQLITE_ROW) << c.sql;
        if (c.warning) EXPECT_TRUE(log.Has(engine::LogType::Warning, c.warning)) << c.sql;
        else EXPECT_EQ(log.Count(engine::LogType::Warning), 0) << c.sql;
    }
    // The slot still holds the statement and row of the last case, because each Prepare replaced
    // the one before and nothing has finalized it.
    EXPECT_EQ(app->Eval<std::string>("D:ColumnText(0)"), "\xe4\xb8\xad\xe6\x96\x87");
    app->Run("D:Finalized()");
}

TEST_F(SQLiteTest, IsTableExistsLooksTheNameUpLiterally) {
    // cheap is a view and by_name an index, so they exist in the database but not as tables. The
    // names with quotes must be compared as plain text: it's is a real table, and the last two
    // match nothing.
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"items", true}, {"cheap", false}, {"by_name", false}, {"missing", false},
        {"it's", true},  {"x' OR '1'='1", false}, {"items' --", false},
    };
    app->Run("D = Orv.SQLite.Create('game.db')");
    for (const auto& c : cases) {
        app->Run(std::string("N = [[") + c.name + "]]");
        EXPECT_EQ(Ok("D:IsTableExists(N)"), c.exists) << c.name;
        EXPECT_EQ(app->Eval<int>("D:Step()"), SQLITE_MISUSE) << c.name;  // the slot is empty again
    }
}

TEST_F(SQLiteTest, WritableDatabaseKeepsItsRowsWhenSqlFails) {
    testsupport::LogCapture log;
    // The first Excute holds two statements, and both must run for the later checks to work. The
    // second insert repeats the primary key 'a' and is refused.
    app->Run(R"L(W = Orv.SQLite.New()
                assert(W:InitAtWritablePath('saves/player.db'))
                assert(W:Excute("CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT); INSERT INTO kv VALUES('a', '1')") == 0)
                Bad = W:Excute("INSERT INTO kv VALUES('a', '2')")
                Syntax = W:Excute('NOT SQL AT ALL'))L");
    EXPECT_EQ(app->Eval<int>("Bad"), SQLITE_CONSTRAINT);
    EXPECT_EQ(app->Eval<int>("Syntax"), SQLITE_ERROR);
    EXPECT_TRUE(log.Contains("SQLite Prepare failed UNIQUE constraint failed"));
    EXPECT_TRUE(log.Contains("SQLite Prepare failed near \"NOT\""));
    // Reads the row back after both failures. The value must still be 1 from the first insert, not
    // the 2 that was refused.
    app->Run("W:Prepare('SELECT v FROM kv'); W:Step(); V = W:ColumnText(0); W:Close()");
    EXPECT_EQ(app->Eval<std::string>("V"), "1");
    // The test never makes the saves folder, so InitAtWritablePath has to create it along with the
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(app->Writable() + "/saves/player.db"));
}

TEST_F(SQLiteTest, OpenFailuresLogTheirWarningsAndRegisterNothing) {
    testsupport::LogCapture log;
    EXPECT_TRUE(Ok("Orv.SQLite.Create('nope.db') == nil"));
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "SQLite can not open nope.db"));
    // A name that is found in no search root must not leave a new empty database in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("nope.db"));
    // A folder with the name of the database makes the open itself fail.
    std::filesystem::create_directories(app->Writable() + "/adir");
    EXPECT_FALSE(Ok("Orv.SQLite.New():InitAtWritablePath('adir')"));
    EXPECT_TRUE(log.Contains("SQLite InitAtWritablePath "));
    EXPECT_TRUE(log.Contains(" False"));
    // Here the parent folders are missing and the open fails, unlike InitAtWritablePath above,
    // which created saves.
    EXPECT_FALSE(Ok("Orv.SQLite.New():InitAtWritableFullPath('" + app->Writable() + "/no/such/dir/x.db')"));
    EXPECT_EQ(SQLite::RegisteredCount(), 0u);
    // A failed open must release its handle as well, or the count would stay above zero and keep
    // the library up.
    EXPECT_EQ(SQLite::LiveConnections(), 0);
}

TEST_F(SQLiteTest, AFileThatIsNotADatabaseFailsAndStaysUnchanged) {
    const std::string path = app->Writable() + "/Update/junk.db";
    std::ofstream(path, std::ios::binary) << "this is not a database, not at all, not even close....";
    app->Run("J = Orv.SQLite.Create('junk.db')");
    // SQLite reads the file header only when it first needs it, so the bad content can show up at
    // Prepare, after Create has succeeded. The expression gives -1 if Create returned nil.
    EXPECT_EQ(app->Eval<int>("J and J:Prepare('SELECT * FROM sqlite_master') or -1"), SQLITE_NOTADB);
    EXPECT_FALSE(Ok("J and J:IsTableExists('x')"));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Compares the whole content, since a file that is not a database must not be overwritten with
    // a new header.
    EXPECT_EQ(bytes, "this is not a database, not at all, not even close....");
}

TEST_F(SQLiteTest, PauseAllThenResumAllReopensReadOnlyDatabases) {
    // R is paused with a prepared statement in its slot. Pausing drops that statement, so the Step
    // that follows finds nothing to run.
    app->Run(R"(R = Orv.SQLite.Create('game.db')
                W = Orv.SQLite.New(); assert(W:InitAtWritablePath('w.db'))
                R:Prepare('SELECT id FROM items')
                Orv.SQLite.PauseAll()
                AfterPause = R:Step()
                Orv.SQLite.ResumAll())");
    EXPECT_EQ(app->Eval<int>("AfterPause"), SQLITE_MISUSE);
    // ResumAll brings back the connection but not the old statement, so a script has to call
    // Prepare again.
    EXPECT_EQ(app->Eval<int>("R:Prepare('SELECT 1')"), SQLITE_OK);
    // R stayed registered during the pause, so Create finds it and opens no second connection.
    EXPECT_TRUE(Ok("rawequal(Orv.SQLite.Create('game.db'), R)"));
    // A writable database stays closed after ResumAll.
    EXPECT_EQ(app->Eval<int>("W:Prepare('SELECT 1')"), SQLITE_MISUSE);
}

TEST_F(SQLiteTest, CloseAllForgetsEveryObjectWhichStaysPaused) {
    app->Run("A = Orv.SQLite.Create('game.db'); Orv.SQLite.CloseAll(); B = Orv.SQLite.Create('game.db')");
    EXPECT_TRUE(Ok("B ~= nil and not rawequal(A, B)"));
    // A was forgotten by CloseAll, so ResumAll cannot reach it and its Prepare still fails.
    app->Run("Orv.SQLite.ResumAll()");
    EXPECT_EQ(app->Eval<int>("A:Prepare('SELECT 1')"), SQLITE_MISUSE);
}

// A writable open while the object is paused is not registered, and CloseAll forgets the rest:
// the library must stay up while any connection is open.
TEST_F(SQLiteTest, LibraryStaysUpWhileAnUnregisteredConnectionIsOpen) {
    // P is closed and forgotten by CloseAll, then opened again without being registered. Opening
    // and closing Q empties the register while P is still in use, which is the moment a shut-down
    // based on the register would come too early.
    app->Run(R"(P = Orv.SQLite.New(); assert(P:InitAtWritablePath('p.db'))
                Orv.SQLite.CloseAll()
                assert(P:InitAtWritablePath('p.db'))
                Q = Orv.SQLite.Create('game.db'); Q:Close())");
    EXPECT_EQ(SQLite::RegisteredCount(), 0u);
    // The register is empty but one connection is alive. This second count is the one that decides
    // whether the library may shut down.
    EXPECT_EQ(SQLite::LiveConnections(), 1);
    EXPECT_FALSE(LibraryIsShutDown());
    EXPECT_EQ(app->Eval<int>("P:Excute('CREATE TABLE t(x); INSERT INTO t VALUES(7)')"), SQLITE_OK);
    // X is copied out before Close, because the column can be read only while the statement is in
    // the slot.
    app->Run("P:Prepare('SELECT x FROM t'); P:Step(); X = P:ColumnInt(0); P:Close()");
    EXPECT_EQ(app->Eval<int>("X"), 7);
    EXPECT_EQ(SQLite::LiveConnections(), 0);
    EXPECT_TRUE(LibraryIsShutDown());  // the last close shuts it down; the next open starts it again
    // Shows that the shut-down is not final, since a normal Create starts the library again.
    EXPECT_TRUE(Ok("Orv.SQLite.Create('game.db') ~= nil"));
}

TEST_F(SQLiteTest, ScriptSurfaceConstantsAndExtensions) {
    const struct {
        const char* name;
        int value;
    } cases[] = {{"SQLITE_OK", 0},          {"SQLITE_ROW", 100},         {"SQLITE_DONE", 101},
                 {"SQLITE_OPEN_READONLY", 1}, {"SQLITE_OPEN_READWRITE", 2}, {"SQLITE_OPEN_CREATE", 4},
                 {"SQLITE_NOTADB", 26},     {"SQLITE_OPEN_WAL", 0x80000}, {"SQLITE_MISUSE", 21}};
    // Scripts compare results with these constants, so they must keep the numbers that SQLite
    // itself returns.
    for (const auto& c : cases) EXPECT_EQ(app->Eval<int>(std::string("Orv.SQLite.") + c.name), c.value) << c.name;
    app->Run("D = Orv.SQLite.New()");
    EXPECT_TRUE(Ok("D:ToTable() == nil"));
    // select('#') counts 1 for an explicit nil and 0 for no value at all, so ToTable must really
    // return a nil.
    EXPECT_TRUE(Ok("select('#', D:ToTable()) == 1"));
    app->Run("D:FromTable({1, 2, 3})");
}

}  // namespace
