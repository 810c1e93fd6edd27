// The game server client's typed objects as scripts see them (module "Sfs"): opaque values that
// scripts hold and hand back (RPCData.SendData, RecvData), with no members of their own.
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "sfs/Data.h"

void Sfs_SFSObjectWrap::Register(lua::Registrar& r) {
    r.BeginClass<sfs::SFSObject>("SFSObject");
    r.EndClass();
}

void Sfs_SFSArrayWrap::Register(lua::Registrar& r) {
    r.BeginClass<sfs::SFSArray>("SFSArray");
    r.EndClass();
}
