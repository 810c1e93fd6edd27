/*
 * Tells the host's Java side how large the screen is and which reference resolution the UI uses,
 * sending all four numbers as text in one dictionary.
 */
#include "BorderManager.h"

#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Screen.h"
#include "native/NativeBridge.h"
#include "widgets/UIRoot2d.h"

namespace Orv {

namespace {
// Shortest decimal text that reads back as the same float ("1334", "1334.5").
std::string Decimal(float v) {
    // The shortest form of a float needs at most 15 characters, so 32 always suffice and the error
    // code need not be read.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}
}  // namespace

void BorderManager::Init() {
    auto root = UIRoot2d::Instance();
    // The UI root must exist before Init is called; otherwise nothing is sent.
    if (!root) throw std::runtime_error("BorderManager.Init: the UI root UIRoot2d does not exist");
    const engine::Vector2 ref = root->ReferenceResolution();
    auto args = std::make_shared<StringDictionary>(StringDictionary{{"width", std::to_string(engine::Screen::width())},
                                                                    {"height", std::to_string(engine::Screen::height())},
                                                                    {"referenceResolutionWidth", Decimal(ref.x)},
                                                                    {"referenceResolutionHeight", Decimal(ref.y)}});
    NativeBridge::CallStaticVoidMethod("com/orv/lib/BorderManager", "onScreenSize", args);
}

}  // namespace Orv
