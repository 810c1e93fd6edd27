/*
 * Publishes RPCClient to Lua: its constructor, connection calls, settings, shared statics,
 * callback fields and the callback types themselves. Everything between BeginClass and EndClass
 * belongs to the one class. The strings are the names that scripts use, so changing one breaks the
 * scripts that rely on it, whatever the C++ member is called.
 */
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"
#include "server/RPCClient.h"

using Orv::RPCClient;

void Orv_RPCClientWrap::Register(lua::Registrar& r) {
    r.BeginClass<RPCClient>("RPCClient");
    // Goes through the factory, not a plain constructor: the client must be owned by a shared_ptr
    // for weak_from_this to work in Connect, and New also records it in newRPCClient.
    r.RegFunction("New", lua::New<lua::Factory<&RPCClient::New>>);
    r.RegFunction("Connect", lua::Method<&RPCClient::Connect>);
    r.RegFunction("Login", lua::Method<&RPCClient::Login>);
    r.RegFunction("SendData", lua::Method<&RPCClient::SendData>);
    r.RegFunction("Destory", lua::Method<&RPCClient::Destory>);
    // A null setter leaves the property without a write side.
    r.RegVar("IsConnected", lua::Getter<&RPCClient::IsConnected>, nullptr);
    r.RegVar("Name", lua::Getter<&RPCClient::Name>, lua::Setter<&RPCClient::SetName>);
    r.RegVar("SendTimeout", lua::Getter<&RPCClient::SendTimeout>, lua::Setter<&RPCClient::SetSendTimeout>);
    r.RegVar("RecvTimeout", lua::Getter<&RPCClient::RecvTimeout>, lua::Setter<&RPCClient::SetRecvTimeout>);
    r.RegVar("HeartTime", lua::Getter<&RPCClient::HeartTime>, lua::Setter<&RPCClient::SetHeartTime>);
    r.RegVar("HeartCmd", lua::Getter<&RPCClient::HeartCmd>, lua::Setter<&RPCClient::SetHeartCmd>);
    // This and the next two are static members, so a value set here holds for every client, not
    // for one instance.
    r.RegVar("newRPCClient", lua::Getter<&RPCClient::newRPCClient>, lua::Setter<&RPCClient::newRPCClient>);
    r.RegVar("msgId", lua::Getter<&RPCClient::msgId>, lua::Setter<&RPCClient::msgId>);
    r.RegVar("aesKey", lua::Getter<&RPCClient::aesKey>, lua::Setter<&RPCClient::aesKey>);
    r.RegVar("onConnectResult", lua::Getter<&RPCClient::onConnectResult>, lua::Setter<&RPCClient::onConnectResult>);
    r.RegVar("onDisconnect", lua::Getter<&RPCClient::onDisconnect>, lua::Setter<&RPCClient::onDisconnect>);
    r.RegVar("onResumeconnect", lua::Getter<&RPCClient::onResumeconnect>, lua::Setter<&RPCClient::onResumeconnect>);
    r.RegVar("onRetryconnect", lua::Getter<&RPCClient::onRetryconnect>, lua::Setter<&RPCClient::onRetryconnect>);
    r.RegVar("onOneRPCDataFinish", lua::Getter<&RPCClient::onOneRPCDataFinish>,
             lua::Setter<&RPCClient::onOneRPCDataFinish>);
    r.RegVar("onLoginResult", lua::Getter<&RPCClient::onLoginResult>, lua::Setter<&RPCClient::onLoginResult>);
    r.RegVar("onSendData", lua::Getter<&RPCClient::onSendData>, lua::Setter<&RPCClient::onSendData>);
    // These five have no getter. Each writes the same field as the matching lower-case property,
    // so OnConnectResultCallback and onConnectResult replace each other's value and the last write
    // wins.
    r.RegVar("OnConnectResultCallback", nullptr, lua::Setter<&RPCClient::SetOnConnectResultCallback>);
    r.RegVar("OnDisconnectCallback", nullptr, lua::Setter<&RPCClient::SetOnDisconnectCallback>);
    r.RegVar("OnOneRPCDataFinishCallback", nullptr, lua::Setter<&RPCClient::SetOnOneRPCDataFinishCallback>);
    r.RegVar("OnLoginResultCallback", nullptr, lua::Setter<&RPCClient::SetOnLoginResultCallback>);
    r.RegVar("OnRetryconnectCallback", nullptr, lua::Setter<&RPCClient::SetOnRetryconnectCallback>);
    // These entries are the callback types, and differ from the callback fields only in the case
    // of the first letter: OnConnectResult is the type, onConnectResult the field that holds one.
    r.RegFunction("OnConnectResult", Orv::ConstructCallback<RPCClient::OnConnectResult>);
    r.RegFunction("OnDisconnect", Orv::ConstructCallback<RPCClient::OnDisconnect>);
    r.RegFunction("OnResumeconnect", Orv::ConstructCallback<RPCClient::OnResumeconnect>);
    r.RegFunction("OnRetryconnect", Orv::ConstructCallback<RPCClient::OnRetryconnect>);
    r.RegFunction("OnOneRPCDataFinish", Orv::ConstructCallback<RPCClient::OnOneRPCDataFinish>);
    r.RegFunction("OnLoginResult", Orv::ConstructCallback<RPCClient::OnLoginResult>);
    r.RegFunction("OnSendData", Orv::ConstructCallback<RPCClient::OnSendData>);
    r.EndClass();
}
