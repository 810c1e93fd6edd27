/*
 * Exposes HttpDownloadTask to Lua. A script makes a task with New, sets the callbacks, then calls
 * DownloadToFile; Close stops the run. IsBusy and OnError are not registered, so scripts cannot
 * reach them.
 */
#include "http/HttpDownloadTask.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::HttpDownloadTask;

void Orv_HttpDownloadTaskWrap::Register(lua::Registrar& r) {
    r.BeginClass<HttpDownloadTask>("HttpDownloadTask");
    r.RegFunction("DownloadToFile", lua::Method<&HttpDownloadTask::DownloadToFile>);
    r.RegFunction("GetFileSize", lua::Method<&HttpDownloadTask::GetFileSize>);
    r.RegFunction("GetFileSizeAsyn", lua::Method<&HttpDownloadTask::GetFileSizeAsyn>);
    r.RegFunction("Close", lua::Method<&HttpDownloadTask::Close>);
    r.RegFunction("OnDownloadTaskProgress", lua::Method<&HttpDownloadTask::OnDownloadTaskProgress>);
    r.RegFunction("OnDownloadTaskFinish", lua::Method<&HttpDownloadTask::OnDownloadTaskFinish>);
    // The address is optional, and Url can still be set afterwards, before a download starts.
    r.RegFunction("New", lua::New<lua::Ctor<HttpDownloadTask, std::optional<std::string>>>);
    r.RegVar("Url", lua::Getter<&HttpDownloadTask::Url>, lua::Setter<&HttpDownloadTask::Url>);
    // Read-only, since the percentage is worked out by the task itself.
    r.RegVar("CurProcess", lua::Getter<&HttpDownloadTask::CurProcess>, nullptr);
    r.RegVar("OnTaskProgressCallback", nullptr, lua::Setter<&HttpDownloadTask::OnTaskProgressCallback>);
    r.RegVar("OnTaskFinishCallback", nullptr, lua::Setter<&HttpDownloadTask::OnTaskFinishCallback>);
    // These two names construct callbacks of the delegate types; they do not report anything,
    // unlike OnDownloadTaskFinish and OnDownloadTaskProgress above.
    r.RegFunction("OnTaskFinish", Orv::ConstructCallback<HttpDownloadTask::OnTaskFinish>);
    r.RegFunction("OnTaskProgress", Orv::ConstructCallback<HttpDownloadTask::OnTaskProgress>);
    r.EndClass();
}
