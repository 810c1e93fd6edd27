#pragma once
// Local notifications scheduled on the device.
namespace Orv {

class LocalPush {};

}  // namespace Orv
