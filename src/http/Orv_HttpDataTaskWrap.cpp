/*
 * Exposes HttpDataTask to Lua, so that a script can create a task, set its finish callback and
 * start it.
 */
#include "http/HttpDataTask.h"
#include "http/HttpRequest.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::HttpDataTask;

void Orv_HttpDataTaskWrap::Register(lua::Registrar& r) {
    r.BeginClass<HttpDataTask>("HttpDataTask");
    r.RegFunction("Start", lua::Method<&HttpDataTask::Start>);
    r.RegFunction("OnTaskFinish", lua::Method<&HttpDataTask::OnTaskFinish>);
    r.RegFunction("New", lua::New<lua::Ctor<HttpDataTask>>);
    // Registered without a getter: scripts can set the callback but not read it back.
    r.RegVar("OnTaskFinishCallback", nullptr, lua::Setter<&HttpDataTask::OnTaskFinishCallback>);
    r.RegFunction("OnDataTaskFinish", Orv::ConstructCallback<HttpDataTask::OnDataTaskFinish>);
    r.EndClass();
}
