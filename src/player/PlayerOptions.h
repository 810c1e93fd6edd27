#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Application.h"

namespace orvplayer {

// A finger event the player injects before a frame, as a device would report it.
struct TouchEvent {
    enum class Kind { Down, Move, Up };
    int frame = 0;
    Kind kind = Kind::Down;
    int32_t finger = 0;
    float x = 0, y = 0;
};

struct Options {
    std::string packagePath;
    std::string dataPath;
    int width = 1920;
    int height = 1080;
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    int maxFrames = 0;        // 0: no limit
    double maxSeconds = 0;    // simulated seconds; 0: no limit
    double fixedStep = 0;     // > 0: run as fast as possible with this frame time
    std::string contentKeyFile;  // a file whose first line is the content key
    std::string translateKeyFile;  // a file whose first line is the translation API key
    std::string network = "lan";  // none, carrier or lan
    std::vector<TouchEvent> touches;  // in the order given
    bool help = false;
};

// "FRAME:down|move|up:FINGER:X:Y", e.g. "40:move:0:300:540"; false for anything else.
bool ParseTouch(const std::string& text, TouchEvent& out);
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string Usage();

}  // namespace orvplayer
