#pragma once
namespace Orv {

class BorderManager {
public:
    // Sends the screen size and the UI root's reference resolution to the host's Java side.
    static void Init();
};

}  // namespace Orv
