#pragma once
// Timelines for scripts. TimelineUnit wraps one director: Switch loads a timeline by name
// ("TimeLines/" + name, cached under the name asked for), sets it on the director and maps its
// outputs by track name and the clips of each track by display name; SetBinding binds an object
// to a track. TimelineCtrl sits on a UI object: it keeps a director and a unit for it, reads the
// binding table "Static/timelinecfg.json" (track name = child path) when it wakes, and Rebind
// binds each track that has an entry to the child at that path.
//
// The maps are shared: scripts that read one and write to it change the unit's own.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/TextMap.h"
#include "engine/Component.h"
#include "engine/assets/DataAssets.h"

namespace engine {
class PlayableDirector;
}

using PlayableAssetMap = collections::TextMap<std::shared_ptr<engine::PlayableAsset>>;
using PlayableBindingMap = collections::TextMap<std::shared_ptr<engine::PlayableBinding>>;
using TrackClipMap = collections::TextMap<std::shared_ptr<PlayableAssetMap>>;

class TimelineUnit {
public:
    std::optional<std::string> name;
    std::shared_ptr<engine::PlayableDirector> director;
    std::shared_ptr<engine::PlayableAsset> asset;
    std::shared_ptr<PlayableBindingMap> bindings;
    std::shared_ptr<TrackClipMap> clips;
    std::shared_ptr<PlayableAssetMap> playables;

    static std::shared_ptr<TimelineUnit> _Singleton;
    static std::shared_ptr<TimelineUnit> CreateInstance();

    // Keeps the director and starts an empty cache; bindings and clips stay as they are.
    void Init(std::shared_ptr<engine::PlayableDirector> d);
    // Throws (a script error) before Init, and at a track name that repeats in the timeline.
    void Switch(const std::string& timelineName);
    void Remove();
    // Throws when bindings hold no such track (also before any Switch).
    void SetBinding(const std::string& trackName, const std::shared_ptr<engine::Object>& target);
    // The director's operations; they throw without a director.
    void Play();
    void pause();
    void Stop();
    void Resume();

    // Framework-side queries: the track (or the clip's playable) when it is of type T.
    template <class T>
    std::shared_ptr<T> GetTrack(const std::string& trackName) const {
        const auto* b = bindings ? bindings->Find(trackName) : nullptr;
        return b && *b ? std::dynamic_pointer_cast<T>((*b)->sourceObject) : nullptr;
    }
    template <class T>
    std::shared_ptr<T> GetClip(const std::string& trackName, const std::string& clipName) const {
        return std::dynamic_pointer_cast<T>(ClipAsset(trackName, clipName));
    }

    // The load shared with TimelineCtrl.Rebind: from the cache, else "TimeLines/" + name (kept
    // in the cache on success). `asset` becomes the result, null when it does not load.
    static std::shared_ptr<engine::PlayableAsset> LoadTimeline(PlayableAssetMap& cache, const std::string& timelineName,
                                                               std::shared_ptr<engine::PlayableAsset>& asset);

private:
    std::shared_ptr<engine::PlayableAsset> ClipAsset(const std::string& trackName, const std::string& clipName) const;
    engine::PlayableDirector& Director() const;
};

// The binding table file's mapped form.
struct JsonData {
    std::vector<std::string> timelineValue;
    // Throws std::runtime_error for text that is not JSON of this form.
    static JsonData Parse(const std::string& text);
};

class TimelineCtrl : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TimelineCtrl"; }

    std::shared_ptr<engine::PlayableDirector> director;
    std::shared_ptr<TimelineUnit> helper;
    std::shared_ptr<engine::PlayableAsset> asset;
    std::shared_ptr<PlayableAssetMap> playables;

    void Switch(const std::string& timelineName);
    void Rebind(const std::string& timelineName);
    // Plays what the last Switch set; the name plays no part.
    void Play(const std::string& timelineName);

    // The binding table: lower-cased track name to child path.
    const std::map<std::string, std::string>& langDict() const { return m_langDict; }
    // Entries "track=path": split at the first "=", the key lower-cased, "\n" (two characters)
    // in the path made a line break; entries without "=" are left out, later keys win.
    static std::map<std::string, std::string> ReadTable(const std::vector<std::string>& entries);
    // Track names match without regard to ASCII case.
    static std::string LowerKey(std::string s);

protected:
    void Awake() override;

private:
    TimelineUnit& Helper() const;
    std::map<std::string, std::string> m_langDict;
};
