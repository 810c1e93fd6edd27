#pragma once
// One request to the game server and its answer, as the server channel's callbacks carry it.
namespace Orv {

class RPCData {};

}  // namespace Orv
