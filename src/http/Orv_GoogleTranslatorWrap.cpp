/*
 * Exposes GoogleTranslator to Lua as a class derived from Behaviour, with its two request methods
 * and constructors for the callback types they use.
 */
#include "http/GoogleTranslator.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::GoogleTranslator;

void Orv_GoogleTranslatorWrap::Register(lua::Registrar& r) {
    r.BeginClass<GoogleTranslator, engine::Behaviour>("GoogleTranslator");
    r.RegFunction("DetectText", lua::Method<&GoogleTranslator::DetectText>);
    r.RegFunction("TranslateText", lua::Method<&GoogleTranslator::TranslateText>);
    // No setter and no New are registered, so scripts reach the translator through this property.
    r.RegVar("Instance", lua::Getter<&GoogleTranslator::Instance>, nullptr);
    r.RegFunction("DelegateDetect", Orv::ConstructCallback<GoogleTranslator::DelegateDetect>);
    r.RegFunction("DelegateTranslate", Orv::ConstructCallback<GoogleTranslator::DelegateTranslate>);
    r.EndClass();
}
