/*
 * Publishes SQLite to Lua scripts, together with the SQLite library's open flags and result codes
 * as class constants. Register binds the functions first and then walks kConstants, all between
 * BeginClass and EndClass. ToTable and FromTable go through small adapters to SQLiteLuaExtension;
 * the other functions are bound straight to the class.
 */
#include <sqlite3.h>

#include "files/SQLite.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::SQLite;

namespace {
// Script tables arrive as table references; the extension ignores them.
lua::Returns ToTable(SQLite& db, lua_State* L) {
    // Whatever the extension does, the script receives exactly one result, nil. The returned 1 is
    // the number of values pushed and must match the push above it.
    Orv::SQLiteLuaExtension::ToTable(db);
    lua_pushnil(L);
    return {1};
}
// The table parameter stays in the signature so that scripts can pass one, although only the
// database reaches the extension.
void FromTable(SQLite& db, const lua::TableRef& table) { Orv::SQLiteLuaExtension::FromTable(db); }

// One script constant. The name points at a string literal, which lives as long as the program, so
// nothing has to own it.
struct Constant {
    const char* name;
    int value;
};
// #N turns the argument into text before it is expanded, while the second N becomes its value:
// SQLITE_BUSY gives {"SQLITE_BUSY", 5}. Writing the name once keeps text and value from drifting
// apart.
#define ORV_SQLITE_CONSTANT(N) {#N, N}
// The SQLITE_OPEN_ entries are bit flags that can be combined, such as READWRITE 2 with CREATE 4
// to give 6; the entries from SQLITE_OK on are plain result codes to compare whole. A constant
// added here needs no other change to reach scripts.
constexpr Constant kConstants[] = {
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_READONLY),      ORV_SQLITE_CONSTANT(SQLITE_OPEN_READWRITE),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_CREATE),        ORV_SQLITE_CONSTANT(SQLITE_OPEN_DELETEONCLOSE),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_EXCLUSIVE),     ORV_SQLITE_CONSTANT(SQLITE_OPEN_AUTOPROXY),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_URI),           ORV_SQLITE_CONSTANT(SQLITE_OPEN_MEMORY),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_MAIN_DB),       ORV_SQLITE_CONSTANT(SQLITE_OPEN_TEMP_DB),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_TRANSIENT_DB),  ORV_SQLITE_CONSTANT(SQLITE_OPEN_MAIN_JOURNAL),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_TEMP_JOURNAL),  ORV_SQLITE_CONSTANT(SQLITE_OPEN_SUBJOURNAL),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_MASTER_JOURNAL), ORV_SQLITE_CONSTANT(SQLITE_OPEN_NOMUTEX),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_FULLMUTEX),     ORV_SQLITE_CONSTANT(SQLITE_OPEN_SHAREDCACHE),
    ORV_SQLITE_CONSTANT(SQLITE_OPEN_PRIVATECACHE),  ORV_SQLITE_CONSTANT(SQLITE_OPEN_WAL),
    ORV_SQLITE_CONSTANT(SQLITE_OK),                 ORV_SQLITE_CONSTANT(SQLITE_ERROR),
    ORV_SQLITE_CONSTANT(SQLITE_INTERNAL),           ORV_SQLITE_CONSTANT(SQLITE_PERM),
    ORV_SQLITE_CONSTANT(SQLITE_ABORT),              ORV_SQLITE_CONSTANT(SQLITE_BUSY),
    ORV_SQLITE_CONSTANT(SQLITE_LOCKED),             ORV_SQLITE_CONSTANT(SQLITE_NOMEM),
    ORV_SQLITE_CONSTANT(SQLITE_READONLY),           ORV_SQLITE_CONSTANT(SQLITE_INTERRUPT),
    ORV_SQLITE_CONSTANT(SQLITE_IOERR),              ORV_SQLITE_CONSTANT(SQLITE_CORRUPT),
    ORV_SQLITE_CONSTANT(SQLITE_NOTFOUND),           ORV_SQLITE_CONSTANT(SQLITE_FULL),
    ORV_SQLITE_CONSTANT(SQLITE_CANTOPEN),           ORV_SQLITE_CONSTANT(SQLITE_PROTOCOL),
    ORV_SQLITE_CONSTANT(SQLITE_EMPTY),              ORV_SQLITE_CONSTANT(SQLITE_SCHEMA),
    ORV_SQLITE_CONSTANT(SQLITE_TOOBIG),             ORV_SQLITE_CONSTANT(SQLITE_CONSTRAINT),
    ORV_SQLITE_CONSTANT(SQLITE_MISMATCH),           ORV_SQLITE_CONSTANT(SQLITE_MISUSE),
    ORV_SQLITE_CONSTANT(SQLITE_NOLFS),              ORV_SQLITE_CONSTANT(SQLITE_AUTH),
    ORV_SQLITE_CONSTANT(SQLITE_FORMAT),             ORV_SQLITE_CONSTANT(SQLITE_RANGE),
    ORV_SQLITE_CONSTANT(SQLITE_NOTADB),             ORV_SQLITE_CONSTANT(SQLITE_ROW),
    ORV_SQLITE_CONSTANT(SQLITE_DONE),
};
#undef ORV_SQLITE_CONSTANT
}  // namespace

void Orv_SQLiteWrap::Register(lua::Registrar& r) {
    r.BeginClass<SQLite>("SQLite");
    r.RegFunction("Create", lua::Function<&SQLite::Create>);
    r.RegFunction("Init", lua::Method<&SQLite::Init>);
    r.RegFunction("InitAtWritablePath", lua::Method<&SQLite::InitAtWritablePath>);
    r.RegFunction("InitAtWritableFullPath", lua::Method<&SQLite::InitAtWritableFullPath>);
    r.RegFunction("IsTableExists", lua::Method<&SQLite::IsTableExists>);
    r.RegFunction("Close", lua::Method<&SQLite::Close>);
    r.RegFunction("Finalized", lua::Method<&SQLite::Finalized>);
    r.RegFunction("Excute", lua::Method<&SQLite::Excute>);
    r.RegFunction("Prepare", lua::Method<&SQLite::Prepare>);
    r.RegFunction("ColumnInt", lua::Method<&SQLite::ColumnInt>);
    r.RegFunction("ColumnDouble", lua::Method<&SQLite::ColumnDouble>);
    r.RegFunction("ColumnLong", lua::Method<&SQLite::ColumnLong>);
    r.RegFunction("ColumnText", lua::Method<&SQLite::ColumnText>);
    r.RegFunction("Step", lua::Method<&SQLite::Step>);
    r.RegFunction("ColumnCount", lua::Method<&SQLite::ColumnCount>);
    // This function and the next three are bound without an object, so scripts call them on the
    // class itself.
    r.RegFunction("PauseAll", lua::Function<&SQLite::PauseAll>);
    r.RegFunction("ResumAll", lua::Function<&SQLite::ResumAll>);
    r.RegFunction("CloseAll", lua::Function<&SQLite::CloseAll>);
    r.RegFunction("RemoveSingleDB", lua::Function<&SQLite::RemoveSingleDB>);
    r.RegFunction("ToTable", lua::Method<&ToTable>);
    r.RegFunction("FromTable", lua::Method<&FromTable>);
    r.RegFunction("New", lua::New<lua::Ctor<SQLite>>);
    // Must run before EndClass so that the constants land in the class, where SQLite.SQLITE_ROW
    // reads 100.
    for (const auto& c : kConstants) r.RegConstant(c.name, c.value);
    r.EndClass();
}
