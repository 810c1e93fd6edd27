/*
 * Registers Unzip with Lua: opening an archive from a path or from bytes, unpacking it whole or
 * entry by entry, and reporting through callbacks. Two adapters reshape calls whose C++ form
 * differs from what scripts pass.
 */
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"
#include "update/Unzip.h"

using Orv::Unzip;

namespace {
// Scripts hand the archive over as a byte array or a string.
bool OpenWithStream(Unzip& u, std::vector<uint8_t> bytes) { return u.OpenWithStream(std::move(bytes)); }
// The static Unzip::CreateError needs no object; the unused first parameter gives it the shape of
// a method, so scripts call it on an instance.
Orv::ErrorPtr CreateError(Unzip&, int32_t code, const std::optional<std::string>& message) {
    return Unzip::CreateError(code, message);
}
}  // namespace

void Orv_UnzipWrap::Register(lua::Registrar& r) {
    r.BeginClass<Unzip>("Unzip");
    // Bound as a plain function, and no New is registered, so Create is how scripts obtain an
    // Unzip here.
    r.RegFunction("Create", lua::Function<&Unzip::Create>);
    r.RegFunction("Open", lua::Method<&Unzip::Open>);
    r.RegFunction("OpenWithStream", lua::Method<&OpenWithStream>);
    r.RegFunction("AddIgnoreEntry", lua::Method<&Unzip::AddIgnoreEntry>);
    r.RegFunction("AsynUnzip", lua::Method<&Unzip::AsynUnzip>);
    r.RegFunction("EntryCount", lua::Method<&Unzip::EntryCount>);
    r.RegFunction("BeginUnzip", lua::Method<&Unzip::BeginUnzip>);
    r.RegFunction("HasNextEntry", lua::Method<&Unzip::HasNextEntry>);
    r.RegFunction("UnzipNextEntry", lua::Method<&Unzip::UnzipNextEntry>);
    r.RegFunction("EndUnzip", lua::Method<&Unzip::EndUnzip>);
    r.RegFunction("UnzipEntry", lua::Method<&Unzip::UnzipEntry>);
    r.RegFunction("UnZipSync", lua::Method<&Unzip::UnZipSync>);
    r.RegFunction("Close", lua::Method<&Unzip::Close>);
    r.RegFunction("Operate", lua::Method<&Unzip::Operate>);
    r.RegFunction("CreateError", lua::Method<&CreateError>);
    // The callbacks have a setter and no getter: scripts can assign them but not read them back.
    // Error and CurProcess below are the reverse.
    r.RegVar("OnUnzipProgressCallback", nullptr, lua::Setter<&Unzip::OnUnzipProgressCallback>);
    r.RegVar("OnUnzipFinishCallback", nullptr, lua::Setter<&Unzip::OnUnzipFinishCallback>);
    r.RegVar("Error", lua::Getter<&Unzip::GetError>, nullptr);
    r.RegVar("CurProcess", lua::Getter<&Unzip::CurProcess>, nullptr);
    // These build callback objects of the two delegate types, and are separate from the variables
    // above that hold the callbacks.
    r.RegFunction("OnUnzipProgress", Orv::ConstructCallback<Unzip::OnUnzipProgress>);
    r.RegFunction("OnUnzipFinish", Orv::ConstructCallback<Unzip::OnUnzipFinish>);
    r.EndClass();
}
