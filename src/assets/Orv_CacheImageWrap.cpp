/*
 * Exposes CacheImage to scripts: Cache is bound as a plain function because it is static, DownLoad
 * as a method, and New constructs an object.
 */
#include "assets/CacheImage.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using Orv::CacheImage;

void Orv_CacheImageWrap::Register(lua::Registrar& r) {
    r.BeginClass<CacheImage>("CacheImage");
    r.RegFunction("Cache", lua::Function<&CacheImage::Cache>);
    r.RegFunction("DownLoad", lua::Method<&CacheImage::DownLoad>);
    r.RegFunction("New", lua::New<lua::Ctor<CacheImage>>);
    r.EndClass();
}
