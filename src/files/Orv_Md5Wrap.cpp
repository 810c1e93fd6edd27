/*
 * Publishes Md5 to Lua scripts through thin wrappers that take optional arguments, check them with
 * Present and forward the value to the Md5 function of the same name.
 */
#include <optional>
#include <stdexcept>

#include "files/Md5.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::Md5;

namespace {
// The bridge reads nil as an absent text; these operations refuse it.
template <class T>
const T& Present(const std::optional<T>& v, const char* what) {
    // Only an absent value is refused, and an empty one passes: nil given to Gen fails with "Md5:
    // converString is null", while "" is hashed.
    if (!v) throw std::runtime_error(std::string("Md5: ") + what + " is null");
    return *v;
}
std::string Gen(const std::optional<std::string>& s) { return Md5::Gen(Present(s, "converString")); }
std::string BufferGen(const std::optional<std::vector<uint8_t>>& data) { return Md5::BufferGen(Present(data, "data")); }
std::string FileGen(const std::optional<std::string>& s) { return Md5::FileGen(Present(s, "filePath")); }
std::string DeleteControlChar(const std::optional<std::string>& s) {
    return Md5::DeleteControlChar(Present(s, "converString"));
}
}  // namespace

void Orv_Md5Wrap::Register(lua::Registrar& r) {
    r.BeginClass<Md5>("Md5");
    r.RegFunction("Gen", lua::Function<&Gen>);
    r.RegFunction("BufferGen", lua::Function<&BufferGen>);
    r.RegFunction("FileGen", lua::Function<&FileGen>);
    r.RegFunction("DeleteControlChar", lua::Function<&DeleteControlChar>);
    r.RegFunction("New", lua::New<lua::Ctor<Md5>>);
    r.EndClass();
}
