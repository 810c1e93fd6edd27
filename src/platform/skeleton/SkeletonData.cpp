/*
 * Turns an asset's JSON text into animation and event lists and remembers the result per asset.
 * GetSkeletonData looks in its cache first and falls back to Read, which runs Parse and turns its
 * exceptions into null. Callers asking for the same live asset share one SkeletonData object, so a
 * change made through one pointer is seen by the others.
 */
#include "SkeletonData.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/assets/DataAssets.h"

namespace skeleton {

namespace {

using nlohmann::json;

// Throws json errors (type, missing key) for anything not of the form.
std::shared_ptr<SkeletonData> Parse(const std::string& text) {
    const json doc = json::parse(text);
    // Needed because find on a JSON array or number just reports no match, so "[]" would otherwise
    // pass as data without lists.
    if (!doc.is_object()) throw std::invalid_argument("the skeleton data is not an object");
    auto data = std::make_shared<SkeletonData>();
    if (auto it = doc.find("animations"); it != doc.end()) {
        data->animations = std::make_shared<std::vector<std::shared_ptr<Animation>>>();
        // get_ref throws when the value is not an array, and one malformed element fails the whole
        // read; an empty array gives an empty list, not a null one.
        for (const json& a : it->get_ref<const json::array_t&>()) {
            auto anim = std::make_shared<Animation>();
            anim->name = a.at("name").get<std::string>();
            anim->duration = a.value("duration", 0.0f);
            data->animations->push_back(std::move(anim));
        }
    }
    if (auto it = doc.find("events"); it != doc.end()) {
        data->events = std::make_shared<std::vector<std::shared_ptr<EventData>>>();
        for (const json& e : it->get_ref<const json::array_t&>()) {
            auto ev = std::make_shared<EventData>();
            ev->name = e.at("name").get<std::string>();
            ev->intValue = e.value("int", 0);
            ev->floatValue = e.value("float", 0.0f);
            ev->stringValue = e.value("string", std::string());
            data->events->push_back(std::move(ev));
        }
    }
    return data;
}

}  // namespace

std::shared_ptr<Animation> SkeletonData::FindAnimation(const std::string& name) const {
    if (!animations) return nullptr;
    // With duplicate names the first in the list wins.
    for (const auto& a : *animations)
        if (a->name == name) return a;
    return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::Read(const std::string& text, bool quiet) {
    try {
        return Parse(text);
    } catch (const std::exception& e) {
        if (!quiet) engine::Debug::LogError(std::string("Error reading skeleton data: ") + e.what());
        return nullptr;
    }
}

std::shared_ptr<SkeletonData> GetSkeletonData(const std::shared_ptr<engine::SkeletonDataAsset>& asset, bool quiet) {
    if (!asset) return nullptr;
    // Kept per asset, so the helpers that ask often do not read the text again.
    static std::map<const engine::SkeletonDataAsset*, std::pair<std::weak_ptr<engine::SkeletonDataAsset>,
                                                                 std::shared_ptr<SkeletonData>>>
        cache;
    auto it = cache.find(asset.get());
    // The key is a raw address, which a new asset may reuse after the old one is destroyed;
    // comparing the locked weak pointer rejects such a stale entry. Failed reads are not stored,
    // so they are tried again on each call.
    if (it != cache.end() && it->second.first.lock() == asset && it->second.second) return it->second.second;
    auto data = SkeletonData::Read(asset->text(), quiet);
    if (data) {
        // Drop entries whose assets are gone, so the cache does not grow with them.
        for (auto i = cache.begin(); i != cache.end();) i = i->second.first.expired() ? cache.erase(i) : std::next(i);
        cache[asset.get()] = {asset, data};
    }
    return data;
}

}  // namespace skeleton
