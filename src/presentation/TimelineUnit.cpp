#include "TimelineUnit.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayableDirector.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "files/FileUtils.h"

namespace {
// Track names are matched without regard to ASCII case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

std::shared_ptr<TimelineUnit> TimelineUnit::_Singleton;

std::shared_ptr<TimelineUnit> TimelineUnit::CreateInstance() {
    if (!_Singleton) _Singleton = std::make_shared<TimelineUnit>();
    return _Singleton;
}

void TimelineUnit::Init(std::shared_ptr<engine::PlayableDirector> d) {
    director = std::move(d);
    playables = std::make_shared<PlayableAssetMap>();
}

engine::PlayableDirector& TimelineUnit::Director() const {
    if (!engine::IsAlive(director)) throw std::runtime_error("TimelineUnit has no director: call Init first");
    return *director;
}

std::shared_ptr<engine::PlayableAsset> TimelineUnit::LoadTimeline(PlayableAssetMap& cache, const std::string& timelineName,
                                                                  std::shared_ptr<engine::PlayableAsset>& out) {
    if (const auto* hit = cache.Find(timelineName); hit && *hit) return out = *hit;
    out = Orv::AssetsUtils::LoadPlayableAsset("TimeLines/" + timelineName);
    if (out) cache.Set(timelineName, out);
    return out;
}

void TimelineUnit::Switch(const std::string& timelineName) {
    if (!playables) throw std::runtime_error("TimelineUnit.Switch before Init");
    auto& d = Director();
    auto timeline = LoadTimeline(*playables, timelineName, asset);
    if (!timeline) return;
    d.playableAsset = timeline;
    bindings = std::make_shared<PlayableBindingMap>();
    clips = std::make_shared<TrackClipMap>();
    for (const auto& output : timeline->outputs()) {
        if (!bindings->Add(output->streamName, output))
            throw std::runtime_error("An item with the same key has already been added. Key: " + output->streamName);
        // Track names are unique by now, so the track's clip map is a new one; a track
        // without clips gets none.
        const auto* track = dynamic_cast<const engine::TrackAsset*>(output->sourceObject.get());
        if (!track || track->clips.empty()) continue;
        auto map = std::make_shared<PlayableAssetMap>();
        for (const auto& clip : track->clips) map->Add(clip.displayName, clip.asset);  // the first of a name wins
        clips->Set(output->streamName, std::move(map));
    }
}

void TimelineUnit::Remove() {
    if (bindings) bindings->Clear();
    if (clips) clips->Clear();
}

void TimelineUnit::SetBinding(const std::string& trackName, const std::shared_ptr<engine::Object>& target) {
    const auto* b = bindings ? bindings->Find(trackName) : nullptr;
    if (!b || !*b) throw std::runtime_error("The given key '" + trackName + "' was not present in the bindings");
    Director().SetGenericBinding((*b)->sourceObject, target);
}

void TimelineUnit::Play() { Director().Play(); }
void TimelineUnit::pause() { Director().Pause(); }
void TimelineUnit::Stop() { Director().Stop(); }
void TimelineUnit::Resume() { Director().Resume(); }

std::shared_ptr<engine::PlayableAsset> TimelineUnit::ClipAsset(const std::string& trackName,
                                                               const std::string& clipName) const {
    const auto* track = clips ? clips->Find(trackName) : nullptr;
    const auto* clip = track && *track ? (*track)->Find(clipName) : nullptr;
    if (!clip) {
        engine::Debug::LogError("GetClip Error, Track does not contain clip, trackName: " + trackName +
                                ", clipName: " + clipName);
        return nullptr;
    }
    return *clip;
}

JsonData JsonData::Parse(const std::string& text) {
    JsonData data;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("the binding table is not JSON: ") + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("the binding table is not a JSON object");
    auto it = doc.find("timelineValue");
    if (it == doc.end() || it->is_null()) return data;
    if (!it->is_array()) throw std::runtime_error("\"timelineValue\" is not a list of strings");
    for (const auto& v : *it) {
        if (!v.is_string()) throw std::runtime_error("\"timelineValue\" is not a list of strings");
        data.timelineValue.push_back(v.get<std::string>());
    }
    return data;
}

std::map<std::string, std::string> TimelineCtrl::ReadTable(const std::vector<std::string>& entries) {
    std::map<std::string, std::string> table;
    for (const auto& e : entries) {
        const auto eq = e.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Lower(e.substr(0, eq));
        std::string path;
        for (std::size_t i = eq + 1; i < e.size(); ++i) {
            if (e[i] == '\\' && i + 1 < e.size() && e[i + 1] == 'n') {
                path += '\n';
                ++i;
            } else {
                path += e[i];
            }
        }
        table[key] = std::move(path);
    }
    return table;
}

void TimelineCtrl::Awake() {
    playables = std::make_shared<PlayableAssetMap>();
    director = GetComponent<engine::PlayableDirector>();
    if (!director) director = gameObject()->AddComponent<engine::PlayableDirector>();
    helper = std::make_shared<TimelineUnit>();
    helper->Init(director);
    auto bytes = Orv::FileUtils::Instance()->GetDataFromFile("Static/timelinecfg.json");
    if (!bytes) {
        engine::Debug::LogError("fail error!");
        return;
    }
    const std::string text(bytes->begin(), bytes->end());
    if (text.empty()) return;
    // Text not of the table's form ends the wake here (the engine logs it); the table stays empty.
    m_langDict = ReadTable(JsonData::Parse(text).timelineValue);
}

TimelineUnit& TimelineCtrl::Helper() const {
    if (!helper) throw std::runtime_error("TimelineCtrl has no unit: it has not woken");
    return *helper;
}

void TimelineCtrl::Switch(const std::string& timelineName) { Helper().Switch(timelineName); }

void TimelineCtrl::Rebind(const std::string& timelineName) {
    if (!playables) throw std::runtime_error("TimelineCtrl has no cache: it has not woken");
    auto timeline = TimelineUnit::LoadTimeline(*playables, timelineName, asset);
    if (!timeline) return;
    auto rect = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    for (const auto& output : timeline->outputs()) {
        auto it = m_langDict.find(Lower(output->streamName));
        if (it == m_langDict.end()) continue;
        if (!rect) throw std::runtime_error("TimelineCtrl on '" + gameObject()->GetName() + "' has no rect transform");
        auto child = rect->Find(it->second);
        if (child) Helper().SetBinding(output->streamName, child->gameObject());
    }
}

void TimelineCtrl::Play(const std::string&) { Helper().Play(); }

namespace {
[[maybe_unused]] const bool kRegistered = [] {
    engine::ComponentRegistry::Register<TimelineCtrl>("TimelineCtrl");
    return true;
}();
}  // namespace
