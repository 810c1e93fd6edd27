/*
 * Publishes FileUtils to Lua scripts. Members whose signature suits the bridge are bound directly;
 * the small functions in the unnamed namespace adapt the others, which are static, overloaded,
 * have default arguments or return references. Register then ties both kinds to the script names
 * between BeginClass and EndClass.
 */
#include "files/FileUtils.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::FileUtils;
using Bytes = std::vector<uint8_t>;

namespace {
// Script byte strings and byte arrays arrive as Bytes; byte results leave as array objects.
// The layer checks are members for scripts (Orv.FileUtils.Instance:IsBom(data)); they read
// nothing of the object.
bool IsCompress(FileUtils&, const Bytes& d) { return FileUtils::IsCompress(d); }
bool IsEncrypt(FileUtils&, const Bytes& d) { return FileUtils::IsEncrypt(d); }
bool IsBom(FileUtils&, const Bytes& d) { return FileUtils::IsBom(d); }
// GetVaildData is overloaded, so its bare address would be ambiguous; this wrapper settles on the
// overload for Bytes.
std::optional<Bytes> GetVaildData(FileUtils&, const Bytes& d) { return FileUtils::GetVaildData(d); }
// Copies the fixed array into Bytes, the form in which byte results leave for scripts.
Bytes EncryptFlag() { return Bytes(FileUtils::ENCRYPT_FLAG.begin(), FileUtils::ENCRYPT_FLAG.end()); }

// A function pointer loses its default arguments, so each argument count gets its own function:
// this one leaves the encoding at "".
std::optional<std::string> GetText(FileUtils& f, const std::string& path) { return f.GetTextFromFile(path); }
std::optional<std::string> GetTextIn(FileUtils& f, const std::string& path, const std::string& encoding) {
    return f.GetTextFromFile(path, encoding);
}
void AddFront(FileUtils& f, const std::string& path) { f.AddSearchPath(path); }
void AddAt(FileUtils& f, const std::string& path, bool front) { f.AddSearchPath(path, front); }
// Returns a copy, because the member's reference ends with PurgeCachedEntries, which scripts can
// call at any time.
std::string FullPath(FileUtils& f, const std::string& path) { return f.FullPathForFilename(path); }
// Also a copy: changes to the result do not reach the object's roots, which only AddSearchPath
// extends.
std::vector<std::string> SearchPaths(FileUtils& f) { return f.SearchPathArray(); }
// Throws when there are no bytes, whereas GetDataFromFile reports that case as an absent value.
lua::ByteBuffer LuaGetDataFromFile(FileUtils& f, const std::string& path) {
    return lua::ByteBuffer{Orv::FileUtilsLuaExtention::LuaGetDataFromFile(f, path)};
}
}  // namespace

void Orv_FileUtilsWrap::Register(lua::Registrar& r) {
    r.BeginClass<FileUtils>("FileUtils");
    r.RegFunction("GetI18nDataFromFile", lua::Method<&FileUtils::GetI18nDataFromFile>);
    r.RegFunction("GetI18nTextFromFile", lua::Method<&FileUtils::GetI18nTextFromFile>);
    r.RegFunction("IsCompress", lua::Method<&IsCompress>);
    r.RegFunction("IsEncrypt", lua::Method<&IsEncrypt>);
    r.RegFunction("IsBom", lua::Method<&IsBom>);
    r.RegFunction("GetVaildData", lua::Method<&GetVaildData>);
    r.RegFunction("GetDataFromFile", lua::Method<&FileUtils::GetDataFromFile>);
    r.RegFunction("GetTextFromFile", lua::ExtensionOverloads<&GetText, &GetTextIn>);
    r.RegFunction("AddSearchPath", lua::ExtensionOverloads<&AddFront, &AddAt>);
    r.RegFunction("IsRoot", lua::Method<&FileUtils::IsRoot>);
    r.RegFunction("FullPathForFilename", lua::Method<&FullPath>);
    r.RegFunction("IsFileExists", lua::Method<&FileUtils::IsFileExists>);
    r.RegFunction("IsDirectoryExists", lua::Method<&FileUtils::IsDirectoryExists>);
    r.RegFunction("PurgeCachedEntries", lua::Method<&FileUtils::PurgeCachedEntries>);
    r.RegFunction("Copy", lua::Function<&FileUtils::Copy>);
    r.RegFunction("CreateDirectory", lua::Method<&FileUtils::CreateDirectory>);
    r.RegFunction("GetWritablePath", lua::Method<&FileUtils::GetWritablePath>);
    r.RegFunction("CleanDirectory", lua::Method<&FileUtils::CleanDirectory>);
    r.RegFunction("DeleteDirectory", lua::Method<&FileUtils::DeleteDirectory>);
    r.RegFunction("Rename", lua::Method<&FileUtils::Rename>);
    r.RegFunction("LuaGetDataFromFile", lua::Method<&LuaGetDataFromFile>);
    // The constructor is private, so script objects come from the factory, each with its own roots
    // and cache.
    r.RegFunction("New", lua::New<lua::Factory<&FileUtils::New>>);
    // The null setter makes this variable and the three below read-only.
    r.RegVar("ENCRYPT_KEY", lua::Getter<&FileUtils::ENCRYPT_KEY>, nullptr);
    r.RegVar("ENCRYPT_FLAG", lua::Getter<&EncryptFlag>, nullptr);
    r.RegVar("Instance", lua::Getter<&FileUtils::Instance>, nullptr);
    r.RegVar("SearchPathArray", lua::Getter<&SearchPaths>, nullptr);
    r.EndClass();
}
