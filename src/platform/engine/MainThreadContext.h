#pragma once
// The one thread-safe way into the main thread from the engine side: a posted callback runs
// in the update phase of a later pass of the frame loop, never inside the posting call.
#include <functional>

namespace engine {

class MainThreadContext {
public:
    static void Post(std::function<void()> callback);
    // True on the thread that runs the frame loop.
    static bool IsMainThread();

private:
    friend class Player;
    friend class World;
    static void BindCurrentThread();
    static void Drain();
};

}  // namespace engine
