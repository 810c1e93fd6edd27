#pragma once
#include <string>

#include "engine/Application.h"

namespace orvplayer {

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
    bool help = false;
};

bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string Usage();

}  // namespace orvplayer
