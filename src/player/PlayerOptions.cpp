/*
 * Turns the command line into an Options value. ParseOptions walks the arguments once from left to
 * right and stops at the first bad one, leaving its message in error. It checks the form of
 * numbers, sizes, platforms and touches, while the existence of the package, the key files and the
 * network kind are checked later by Run. A repeated option overwrites the earlier value, except
 * for touches, which add up.
 */
#include "PlayerOptions.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace orvplayer {

namespace {
std::string DefaultDataPath() {
    // An empty TMPDIR counts as unset. With TMPDIR=/var/tmp the result is
    // /var/tmp/orv-player-data.
    const char* tmp = std::getenv("TMPDIR");
    return (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "orv-player-data").string();
}

// Accepts text that is a number to its last character: "12px" stops after 2 of 4 characters and is
// refused. Empty text and values beyond int make stoi throw, which also ends as false. Negative
// numbers pass, so callers check the sign, and out may have changed even when the result is false.
bool ParseInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        // Besides trailing text, this refuses negative values, and NaN too, since it fails the
        // comparison.
        return used == s.size() && out >= 0;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

// This text is maintained by hand, apart from the parser and the defaults in Options, so a new
// option or default has to be entered here as well.
std::string Usage() {
    return "usage: orv-player [options]\n"
           "  --package PATH     the installed package: a zip archive, or a folder (default: the example content)\n"
           "  --data DIR         the writable data folder (default: $TMPDIR/orv-player-data)\n"
           "  --size WxH         the screen size in pixels (default: 1920x1080)\n"
           "  --platform NAME    android, ios, linux, windows or macos (default: android)\n"
           "  --frames N         stop after N frames\n"
           "  --seconds S        stop after S seconds of frame time\n"
           "  --fixed-step DT    run as fast as possible with a frame time of DT seconds\n"
           "  --content-key-file F  read the content key from the first line of F (else $ORV_CONTENT_KEY)\n"
           "  --translate-key-file F  read the translation API key from the first line of F (else $ORV_TRANSLATE_KEY)\n"
           "  --network KIND     the network the device reports: none, carrier or lan (default: lan)\n"
           "  --touch F:KIND:ID:X:Y  before frame F a finger ID goes down, moves or goes up (KIND down,\n"
           "                     move or up) at the screen pixel X, Y; repeatable\n"
           "  --help             this text\n";
}

bool ParseTouch(const std::string& text, TouchEvent& out) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each colon closes a part and the rest becomes the last one, so "40:move:0:300:540" with four
    // colons gives five parts. Empty parts are kept and then fail as numbers or as a kind.
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    if (parts.size() != 5) return false;
    double frame = 0, finger = 0, x = 0, y = 0;
    if (!ParseDouble(parts[0], frame) || !ParseDouble(parts[2], finger) || !ParseDouble(parts[3], x) ||
        !ParseDouble(parts[4], y))
        return false;
    // The ranges are tested before the casts because converting a double that does not fit an int
    // is undefined. The casts then expose fractions: 2.5 becomes 2 and is refused. Frames start at
    // 1 because Run's counter does.
    if (frame < 1 || frame > 1e9 || frame != static_cast<int>(frame) || finger < 0 || finger > 1e6 ||
        finger != static_cast<int32_t>(finger))
        return false;
    // An unknown kind returns before anything is written, so out is unchanged whenever the result
    // is false.
    if (parts[1] == "down") out.kind = TouchEvent::Kind::Down;
    else if (parts[1] == "move") out.kind = TouchEvent::Kind::Move;
    else if (parts[1] == "up") out.kind = TouchEvent::Kind::Up;
    else return false;
    out.frame = static_cast<int>(frame);
    out.finger = static_cast<int32_t>(finger);
    out.x = static_cast<float>(x);
    out.y = static_cast<float>(y);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
    out.packagePath = ORV_DEFAULT_PACKAGE;
    out.dataPath = DefaultDataPath();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Whatever follows is taken, even with leading dashes: "--data --help" names a folder
        // "--help".
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a later bad option still ends in an error instead of
            // the help text.
            out.help = true;
        } else if (a == "--package") {
            if (!value(out.packagePath)) return false;
        } else if (a == "--data") {
            if (!value(out.dataPath)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            // "1280x720" splits at index 4 into 1280 and 720. A second x stays in the height and
            // makes it fail. The npos test comes first because npos + 1 wraps to 0 and would pass
            // the whole text as the height.
            const auto x = v.find('x');
            if (x == std::string::npos || !ParseInt(v.substr(0, x), out.width) || !ParseInt(v.substr(x + 1), out.height) ||
                out.width <= 0 || out.height <= 0) {
                error = "--size takes WIDTHxHEIGHT, got " + v;
                return false;
            }
        } else if (a == "--platform") {
            if (!value(v)) return false;
            if (!engine::ParseRuntimePlatform(v, out.platform)) {
                error = "unknown platform " + v;
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!ParseInt(v, out.maxFrames) || out.maxFrames < 0) {
                error = "--frames takes a whole number, got " + v;
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            if (!ParseDouble(v, out.maxSeconds)) {
                error = "--seconds takes a number, got " + v;
                return false;
            }
        } else if (a == "--content-key-file") {
            if (!value(out.contentKeyFile)) return false;
        } else if (a == "--translate-key-file") {
            if (!value(out.translateKeyFile)) return false;
        } else if (a == "--network") {
            if (!value(out.network)) return false;
        } else if (a == "--touch") {
            if (!value(v)) return false;
            TouchEvent t;
            if (!ParseTouch(v, t)) {
                error = "--touch takes FRAME:down|move|up:FINGER:X:Y, got " + v;
                return false;
            }
            out.touches.push_back(t);
        } else if (a == "--fixed-step") {
            if (!value(v)) return false;
            // Zero is refused because Run reads a fixedStep of 0 as real-time pacing.
            if (!ParseDouble(v, out.fixedStep) || out.fixedStep <= 0) {
                error = "--fixed-step takes a positive number, got " + v;
                return false;
            }
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

}  // namespace orvplayer
