/*
 * Stores the one global list of sorting layer names, which SetLayers replaces whole.
 */
#include "Renderer.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Default"};
    return layers;
}
}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
    // A missing "Default" goes in front; a list that already names it keeps its own order.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    Layers() = std::move(names);
}

const std::vector<std::string>& SortingLayer::layers() { return Layers(); }

bool SortingLayer::IsDefined(const std::string& name) {
    const auto& l = Layers();
    return std::find(l.begin(), l.end(), name) != l.end();
}

}  // namespace engine
