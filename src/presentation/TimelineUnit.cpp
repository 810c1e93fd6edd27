/*
 * Loads timelines by name through a cache, puts them on a playable director and ties their tracks
 * to scene objects. On a unit the calls build on each other: Init supplies the director and cache,
 * Switch fills the track and clip maps, and SetBinding looks tracks up in them. The component
 * makes its own unit on waking and forwards playback to it. Its Rebind loads through a separate
 * cache but binds through the unit's maps, so the same timeline should have been switched to
 * beforehand.
 */
#include "TimelineUnit.h"

#include <stdexcept>

#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayableDirector.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "files/FileUtils.h"

std::shared_ptr<TimelineUnit> TimelineUnit::_Singleton;

std::shared_ptr<TimelineUnit> TimelineUnit::CreateInstance() {
    // The shared unit is made on the first call and still needs Init. Components do not use it;
    // each makes its own unit.
    if (!_Singleton) _Singleton = std::make_shared<TimelineUnit>();
    return _Singleton;
}

void TimelineUnit::Init(std::shared_ptr<engine::PlayableDirector> d) {
    director = std::move(d);
    playables = std::make_shared<PlayableAssetMap>();
}

engine::PlayableDirector& TimelineUnit::Director() const {
    // IsAlive is asked and not just the pointer, since a held pointer can outlast the engine
    // object's destruction.
    if (!engine::IsAlive(director)) throw std::runtime_error("TimelineUnit has no director: call Init first");
    return *director;
}

std::shared_ptr<engine::PlayableAsset> TimelineUnit::LoadTimeline(PlayableAssetMap& cache, const std::string& timelineName,
                                                                  std::shared_ptr<engine::PlayableAsset>& out) {
    // A null stored under the name counts as a miss and leads to a fresh load.
    if (const auto* hit = cache.Find(timelineName); hit && *hit) return out = *hit;
    out = Orv::AssetsUtils::LoadPlayableAsset("TimeLines/" + timelineName);
    // A failed load is not remembered, so the next request tries again.
    if (out) cache.Set(timelineName, out);
    return out;
}

void TimelineUnit::Switch(const std::string& timelineName) {
    if (!playables) throw std::runtime_error("TimelineUnit.Switch before Init");
    auto& d = Director();
    // asset is written through the reference, so after a failed load it is null while the director
    // and both maps still hold the previous timeline.
    auto timeline = LoadTimeline(*playables, timelineName, asset);
    if (!timeline) return;
    d.playableAsset = timeline;
    // New maps are made and the old ones not cleared, so a script still holding the earlier maps
    // keeps their contents. Remove, by contrast, empties them in place.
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

// The director, asset and cache stay; SetBinding throws for every track until maps are filled
// again.
void TimelineUnit::Remove() {
    if (bindings) bindings->Clear();
    if (clips) clips->Clear();
}

void TimelineUnit::SetBinding(const std::string& trackName, const std::shared_ptr<engine::Object>& target) {
    const auto* b = bindings ? bindings->Find(trackName) : nullptr;
    if (!b || !*b) throw std::runtime_error("The given key '" + trackName + "' was not present in the bindings");
    // The director keys its bindings by the track's source object, so the name serves only to find
    // that object.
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
    // No Switch yet, an unknown track and an unknown clip all end in this one message.
    if (!clip) {
        engine::Debug::LogError("GetClip Error, Track does not contain clip, trackName: " + trackName +
                                ", clipName: " + clipName);
        return nullptr;
    }
    return *clip;
}

void TimelineCtrl::Awake() {
    playables = std::make_shared<PlayableAssetMap>();
    director = GetComponent<engine::PlayableDirector>();
    if (!director) director = gameObject()->AddComponent<engine::PlayableDirector>();
    helper = std::make_shared<TimelineUnit>();
    // The unit gets its director and cache before the file is read, so a missing or malformed
    // table still leaves Switch and Play usable.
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
    // Null for a plain transform, which matters only once a track has a table entry.
    auto rect = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    for (const auto& output : timeline->outputs()) {
        auto it = m_langDict.find(LowerKey(output->streamName));
        if (it == m_langDict.end()) continue;
        if (!rect) throw std::runtime_error("TimelineCtrl on '" + gameObject()->GetName() + "' has no rect transform");
        auto child = rect->Find(it->second);
        // A path with no child is skipped. The binding uses the original stream name, because only
        // the table's keys are lower-cased.
        if (child) Helper().SetBinding(output->streamName, child->gameObject());
    }
}

void TimelineCtrl::Play(const std::string&) { Helper().Play(); }

namespace {
// Registration happens during static initialisation; the constant exists only to run it.
[[maybe_unused]] const bool kRegistered = [] {
    engine::ComponentRegistry::Register<TimelineCtrl>("TimelineCtrl");
    return true;
}();
}  // namespace
