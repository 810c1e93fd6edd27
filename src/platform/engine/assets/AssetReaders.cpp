/*
 * Turns bundle entries into engine assets in two steps. DecodeAsset reads an entry's bytes and
 * decodes the image or parses the JSON into an AssetPayload; MakeAsset consumes that payload and
 * builds the object for the entry's kind. Most JSON kinds have a Make function that reads its keys
 * through Members and reports trouble to a FieldContext shared by the whole read, while templates
 * and scenes go to their own readers. MakeFromJson checks the context at the end, so a failed read
 * yields null and an error text. CollectLocalReferences works on the parsed JSON alone and needs
 * no asset to exist.
 */
#include "AssetReaders.h"

#include <unordered_set>

#include "../Animator.h"
#include "AssetBundleManifest.h"
#include "BundleFormat.h"
#include "DataAssets.h"
#include "ObjectTemplate.h"
#include "SceneAsset.h"
#include "Sprite.h"
#include "TemplateReader.h"

namespace engine {

using nlohmann::json;

namespace {

// The members of one asset's JSON object: only the keys a kind knows, each read by its codec.
class Members {
public:
    // Refusing unknown keys turns a misspelt optional key into an error: "pixelPerUnit" would
    // otherwise be passed over and the default used without a word.
    Members(const json& doc, FieldContext& ctx, std::initializer_list<const char*> keys) : m_doc(doc), m_ctx(ctx) {
        if (!doc.is_object()) {
            ctx.Fail("expected a JSON object");
            return;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) {
                ctx.Fail("unknown key '" + it.key() + "'");
                return;
            }
        }
    }
    // This reports on the shared context, not on this object alone, so a failure anywhere in the
    // read stops later Get calls and makes Has answer false. A caller that sees Has return false
    // must ask ok() before it calls the key missing.
    bool ok() const { return !m_ctx.failed(); }
    bool Has(const char* key) const { return ok() && m_doc.contains(key); }

    template <class V>
    bool Get(const char* key, V& out, bool required = false) {
        if (!ok()) return false;
        auto it = m_doc.find(key);
        // An absent optional key counts as success and leaves `out` as it was, so the value the
        // caller put there beforehand is the default.
        if (it == m_doc.end()) return required ? m_ctx.Fail(std::string("\"") + key + "\" is missing") : true;
        FieldContext::Scope scope(m_ctx, key);
        return FieldCodec<V>::Read(*it, out, m_ctx);
    }

private:
    // Held by reference: the JSON and the context must both outlive this object, so neither may be
    // a temporary.
    const json& m_doc;
    FieldContext& m_ctx;
};

// Fails the read and gives the null asset.
std::shared_ptr<Object> Null(FieldContext& ctx, const std::string& why) {
    ctx.Fail(why);
    return nullptr;
}

bool AtLeast(FieldContext& ctx, const char* what, double v, double min) {
    // Relies on Fail returning false. The comparison is written so that a NaN fails too, and the
    // cast makes the message say 1 rather than 1.000000, so limits passed here should be whole
    // numbers.
    return v >= min || ctx.Fail(std::string("\"") + what + "\" must be at least " + std::to_string(static_cast<int64_t>(min)));
}

// Shared by single sprites and atlas entries. The `texture` argument is the fallback used when the
// description has no "texture" key: null for a single sprite, the atlas's texture for an entry.
std::shared_ptr<Sprite> SpriteFrom(Members& m, std::shared_ptr<Texture2D> texture, FieldContext& ctx) {
    // The result can be ignored because a failure stays in the context and makes the next Get
    // return false.
    m.Get("texture", texture);
    Vector2 pivot{0.5f, 0.5f};
    float ppu = Sprite::kDefaultPixelsPerUnit;
    Rect rect{};
    const bool hasRect = m.Has("rect");
    if (!m.Get("rect", rect) || !m.Get("pivot", pivot) || !m.Get("pixelsPerUnit", ppu)) return nullptr;
    if (!texture) {
        ctx.Fail("the sprite's texture is not loaded");
        return nullptr;
    }
    // The default rect covers the whole texture, so it has to wait until the texture is known not
    // to be null: a 256 by 128 texture gives {0, 0, 256, 128}.
    if (!hasRect) rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    std::string error;
    auto sprite = Sprite::Create(texture, rect, pivot, ppu, error);
    if (!sprite) ctx.Fail(error);
    return sprite;
}

std::shared_ptr<Object> MakeSprite(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"texture", "rect", "pivot", "pixelsPerUnit"});
    // SpriteFrom accepts a missing "texture" because an atlas can supply one. A single sprite has
    // no fallback, so the missing key is caught here and gets its own message.
    if (m.ok() && !m.Has("texture")) {
        ctx.Fail("\"texture\" is missing");
        return nullptr;
    }
    return m.ok() ? SpriteFrom(m, nullptr, ctx) : nullptr;
}

// Each entry either refers to an existing sprite by "sprite" or describes one of its own, which is
// cut from the atlas's texture unless it names another.
std::shared_ptr<Object> MakeAtlas(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"texture", "sprites"});
    std::shared_ptr<Texture2D> shared;
    if (!m.Get("texture", shared) || !m.Has("sprites")) {
        // Has is also false after a failed read of "texture"; the test keeps that first reason
        // from being followed by a wrong one about "sprites".
        if (!ctx.failed()) ctx.Fail("\"sprites\" is missing");
        return nullptr;
    }
    const json& list = doc["sprites"];
    if (!list.is_array()) return Null(ctx, "\"sprites\" must be a list");
    std::vector<SpriteAtlas::Entry> entries;
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        FieldContext::Scope scope(ctx, "sprites[" + std::to_string(i) + "]");
        Members e(list[i], ctx, {"name", "sprite", "texture", "rect", "pivot", "pixelsPerUnit"});
        std::string name;
        if (!e.Get("name", name, true)) return nullptr;
        // Names are compared exactly, so "Hero" and "hero" are two entries.
        if (!names.insert(name).second) return Null(ctx, "the name '" + name + "' is listed twice");
        std::shared_ptr<Sprite> sprite;
        // A referenced sprite keeps its own name, since the same object may be in use elsewhere;
        // the renaming below is for sprites made here.
        if (e.Has("sprite")) {
            if (!e.Get("sprite", sprite)) return nullptr;
        } else if (!(sprite = SpriteFrom(e, shared, ctx))) {
            return nullptr;
        } else {
            sprite->SetName(name);  // a sprite of the atlas's own goes by its entry's name
        }
        entries.emplace_back(name, sprite);
    }
    return std::make_shared<SpriteAtlas>(std::move(entries));
}

bool ReadMaterialProperty(Material& mat, const std::string& name, const json& value, FieldContext& ctx) {
    FieldContext::Scope scope(ctx, name);
    Members p(value, ctx, {"float", "int", "color", "vector", "texture"});
    if (!p.ok()) return false;
    // With unknown keys already refused, exactly one key means exactly one known type, which is
    // what lets the last branch below assume "texture". Both {} and {"float": 1, "int": 2} stop
    // here.
    if (value.size() != 1) return ctx.Fail("a property has exactly one of float, int, color, vector, texture");
    if (p.Has("float")) {
        float v = 0;
        if (p.Get("float", v)) mat.SetFloat(name, v);
    } else if (p.Has("int")) {
        int v = 0;
        if (p.Get("int", v)) mat.SetInt(name, v);
    } else if (p.Has("color")) {
        Color v;
        if (p.Get("color", v)) mat.SetColor(name, v);
    } else if (p.Has("vector")) {
        Vector4 v;
        if (p.Get("vector", v)) mat.SetVector(name, v);
    } else {
        std::shared_ptr<Texture2D> v;
        if (p.Get("texture", v)) mat.SetTexture(name, v);
    }
    // The branches set the property just when their Get succeeded; a failed one is noticed here
    // through the context.
    return p.ok();
}

std::shared_ptr<Object> MakeMaterial(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"shader", "properties"});
    std::string shader = "Default";
    if (!m.Get("shader", shader)) return nullptr;
    auto mat = std::make_shared<Material>(shader);
    // A material without "properties" is complete with its shader alone.
    if (!m.Has("properties")) return mat;
    const json& props = doc["properties"];
    if (!props.is_object()) return Null(ctx, "\"properties\" must be an object");
    for (auto it = props.begin(); it != props.end(); ++it)
        if (!ReadMaterialProperty(*mat, it.key(), it.value(), ctx)) return nullptr;
    return mat;
}

std::shared_ptr<Object> MakeAudio(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"length", "channels", "frequency"});
    float length = 0;
    int channels = 2, frequency = 44100;
    if (!m.Get("length", length, true) || !m.Get("channels", channels) || !m.Get("frequency", frequency)) return nullptr;
    // A length of 0 is allowed, but a clip needs at least one channel and a frequency of 1 or
    // more. The defaults are checked along with given values, which they pass.
    if (!AtLeast(ctx, "length", length, 0) || !AtLeast(ctx, "channels", channels, 1) ||
        !AtLeast(ctx, "frequency", frequency, 1))
        return nullptr;
    return std::make_shared<AudioClip>(length, channels, frequency);
}

std::shared_ptr<Object> MakeVideo(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"length", "width", "height", "frameRate"});
    double length = 0, frameRate = 30;
    int width = 0, height = 0;
    if (!m.Get("length", length, true) || !m.Get("width", width, true) || !m.Get("height", height, true) ||
        !m.Get("frameRate", frameRate))
        return nullptr;
    // The frame rate has to be above 0 with no smallest value, so 0.5 passes and 0 does not.
    // AtLeast includes its limit and cannot express that.
    if (!AtLeast(ctx, "length", length, 0) || !AtLeast(ctx, "width", width, 1) || !AtLeast(ctx, "height", height, 1) ||
        !(frameRate > 0 || ctx.Fail("\"frameRate\" must be positive")))
        return nullptr;
    return std::make_shared<VideoClip>(length, width, height, frameRate);
}

std::shared_ptr<Object> MakeBinding(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"playableName"});
    auto binding = std::make_shared<BindingAsset>();
    if (!m.Get("playableName", binding->playableName, true)) return nullptr;
    return binding;
}

// `doc` must be the same object that `m` wraps, because "data" is taken from it directly. The data
// is kept as JSON text without being interpreted, and an absent key gives the text "null", just as
// an explicit null does.
std::shared_ptr<PlayableAsset> PlayableFrom(Members& m, const json& doc, FieldContext& ctx) {
    double duration = 0;
    if (!m.Get("duration", duration) || !AtLeast(ctx, "duration", duration, 0)) return nullptr;
    return std::make_shared<PlayableAsset>(duration, m.Has("data") ? doc["data"].dump() : std::string("null"));
}

// A timeline's tracks: name, kind, clips with a display name and an optional inline playable.
// Track names may repeat; what a repeat means is for the timeline's users.
bool ReadTracks(PlayableAsset& timeline, const json& list, FieldContext& ctx) {
    if (!list.is_array()) return ctx.Fail("\"tracks\" must be a list");
    if (list.size() > PlayableAsset::kMaxTracks) return ctx.Fail("\"tracks\" has too many entries");
    // Counted across all tracks, so the limit holds for the whole timeline: two tracks of 10 clips
    // each count as 20.
    std::size_t clipCount = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        FieldContext::Scope scope(ctx, "tracks[" + std::to_string(i) + "]");
        Members t(list[i], ctx, {"name", "kind", "clips"});
        std::string name, kind = "Animation";
        if (!t.Get("name", name, true) || !t.Get("kind", kind)) return false;
        auto track = std::make_shared<TrackAsset>(name);
        track->kind = kind;
        if (t.Has("clips")) {
            const json& clips = list[i]["clips"];
            if (!clips.is_array()) return ctx.Fail("\"clips\" must be a list");
            clipCount += clips.size();
            if (clipCount > PlayableAsset::kMaxClips) return ctx.Fail("too many clips");
            for (std::size_t k = 0; k < clips.size(); ++k) {
                FieldContext::Scope clipScope(ctx, "clips[" + std::to_string(k) + "]");
                Members c(clips[k], ctx, {"displayName", "asset"});
                TimelineClip clip;
                if (!c.Get("displayName", clip.displayName, true)) return false;
                // An explicit null means the same as no "asset" key and leaves the clip without a
                // playable. Passed on to Members, null would fail as not being an object.
                if (c.Has("asset") && !clips[k]["asset"].is_null()) {
                    FieldContext::Scope assetScope(ctx, "asset");
                    // "tracks" is not among the keys, so an inline playable cannot be a timeline
                    // itself and nesting ends at this level.
                    Members a(clips[k]["asset"], ctx, {"duration", "data"});
                    if (!a.ok() || !(clip.asset = PlayableFrom(a, clips[k]["asset"], ctx))) return false;
                }
                track->clips.push_back(std::move(clip));
            }
        }
        // A track joins the timeline once all its clips are read. If a later track fails,
        // MakePlayable drops the whole timeline with those already added.
        timeline.AddTrack(std::move(track));
    }
    return true;
}

std::shared_ptr<Object> MakePlayable(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"duration", "data", "tracks"});
    auto playable = PlayableFrom(m, doc, ctx);
    if (!playable || !m.Has("tracks")) return playable;
    return ReadTracks(*playable, doc["tracks"], ctx) ? playable : nullptr;
}

std::shared_ptr<Object> MakeManifest(const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"bundles"});
    // Has gives false for a missing key and for a document Members has refused; asking ok() keeps
    // the refusal's own message.
    if (!m.Has("bundles")) return m.ok() ? Null(ctx, "\"bundles\" is missing") : nullptr;
    const json& list = doc["bundles"];
    if (!list.is_array()) return Null(ctx, "\"bundles\" must be a list");
    std::vector<AssetBundleManifest::Entry> entries;
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        FieldContext::Scope scope(ctx, "bundles[" + std::to_string(i) + "]");
        Members r(list[i], ctx, {"name", "dependencies", "direct"});
        AssetBundleManifest::Entry e;
        if (!r.Get("name", e.name, true) || !r.Get("dependencies", e.all) || !r.Get("direct", e.direct)) return nullptr;
        // An empty name is refused before it reaches the set, and the failed insert reveals a
        // repeat.
        if (e.name.empty() || !names.insert(e.name).second)
            return Null(ctx, "the bundle name '" + e.name + "' is empty or listed twice");
        entries.push_back(std::move(e));
    }
    // Dependencies are checked in a second pass because an entry may name a bundle listed further
    // down: bundles[0] may depend on bundles[3], whose name is not in the set while bundles[0] is
    // being read.
    for (const auto& e : entries)
        for (const auto* list2 : {&e.all, &e.direct})
            for (const auto& d : *list2)
                if (!names.count(d) || d == e.name)
                    return Null(ctx, "the bundle '" + e.name + "' depends on '" + d + "', which is itself or not listed");
    return std::make_shared<AssetBundleManifest>(std::move(entries));
}

// A shader's description: its name (the asset's when absent), pass count and whether the device
// runs it.
std::shared_ptr<Object> MakeShader(const BundleIndexEntry& entry, const json& doc, FieldContext& ctx) {
    Members m(doc, ctx, {"name", "passCount", "supported"});
    std::string name = entry.name;
    int passCount = 1;
    bool supported = true;
    if (!m.Get("name", name) || !m.Get("passCount", passCount) || !m.Get("supported", supported)) return nullptr;
    // The bundle index already refuses an empty asset name, so what this catches is an explicit
    // "name": "" in the description.
    if (name.empty()) return Null(ctx, "\"name\" is empty");
    if (!AtLeast(ctx, "passCount", passCount, 1)) return nullptr;
    return std::make_shared<Shader>(name, passCount, supported);
}

std::shared_ptr<Object> MakeTemplate(const BundleIndexEntry& entry, json doc, const FieldContext::AssetLookup& assets,
                                     std::string& error) {
    // A template's root takes its asset's name unless the file names it.
    if (doc.is_object() && doc.contains("root") && doc["root"].is_object() && !doc["root"].contains("name"))
        doc["root"]["name"] = entry.name;
    return ReadTemplate(doc, assets, error);
}

std::shared_ptr<Object> MakeFromJson(const BundleIndexEntry& entry, json doc, const FieldContext::AssetLookup& assets,
                                     const std::weak_ptr<AssetBundle>& bundle, std::string& error) {
    // These two kinds report through `error` themselves and return before the context is made; the
    // kinds below report through the context.
    if (entry.kind == AssetKind::Template) return MakeTemplate(entry, std::move(doc), assets, error);
    if (entry.kind == AssetKind::Scene) return SceneAsset::Read(doc, bundle, error);
    FieldContext ctx(assets, nullptr);
    std::shared_ptr<Object> out;
    switch (entry.kind) {
        case AssetKind::Sprite: out = MakeSprite(doc, ctx); break;
        case AssetKind::SpriteAtlas: out = MakeAtlas(doc, ctx); break;
        case AssetKind::Material: out = MakeMaterial(doc, ctx); break;
        case AssetKind::Audio: out = MakeAudio(doc, ctx); break;
        case AssetKind::Video: out = MakeVideo(doc, ctx); break;
        case AssetKind::Binding: out = MakeBinding(doc, ctx); break;
        case AssetKind::Playable: out = MakePlayable(doc, ctx); break;
        case AssetKind::Manifest: out = MakeManifest(doc, ctx); break;
        case AssetKind::Shader: out = MakeShader(entry, doc, ctx); break;
        case AssetKind::Controller: {
            std::string why;
            out = AnimatorController::FromJson(doc, why);
            // The controller's reader gives its reason as a string, which is moved into the
            // context so that the check after the switch handles it like the rest.
            if (!out) ctx.Fail(why);
            break;
        }
        default: ctx.Fail("not a JSON kind"); break;
    }
    // The context decides, not the pointer: an object returned alongside a recorded failure is
    // dropped.
    if (ctx.failed()) {
        error = ctx.error();
        return nullptr;
    }
    return out;
}

// Must agree with the switch in MakeAsset. A kind called JSON here has its content in
// payload.json, so a case there that reads payload.bytes would find it empty.
bool IsJsonKind(AssetKind k) { return k != AssetKind::Texture && k != AssetKind::Text && k != AssetKind::Skeleton; }

}  // namespace

// Fills one of image, bytes or json according to the kind. `ok` is set last, so each early return
// leaves it false with the reason in `error`.
AssetPayload DecodeAsset(BundleArchive& archive, const BundleIndexEntry& entry) {
    AssetPayload p;
    const bool isJson = IsJsonKind(entry.kind);
    std::vector<uint8_t> bytes;
    if (!archive.Read(entry.entry, isJson ? bundleformat::kMaxJsonBytes : bundleformat::kMaxEntryBytes, bytes, p.error))
        return p;
    if (entry.kind == AssetKind::Texture) {
        if (!DecodeImage(bytes.data(), bytes.size(), p.image, p.error)) return p;
    } else if (!isJson) {
        p.bytes = std::move(bytes);
    } else {
        // The final false turns parse exceptions off; malformed input comes back as a discarded
        // value, tested next.
        p.json = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (p.json.is_discarded()) {
            p.error = "not valid JSON";
            return p;
        }
    }
    p.ok = true;
    return p;
}

// Appends to `names` without removing repeats and in no document order. Any object with a string
// "asset" counts, whether or not a reader treats it as a reference. With bundleName "ui",
// {"asset": "hero"} and {"asset": "hero", "bundle": "ui"} both add "hero", while "bundle": "fx"
// adds nothing.
void CollectLocalReferences(const json& doc, const std::string& bundleName, std::vector<std::string>& names) {
    // An explicit stack keeps deeply nested JSON from using up the call stack. It holds pointers
    // into `doc`, which must not change during the walk.
    std::vector<const json*> stack{&doc};
    while (!stack.empty()) {
        const json* j = stack.back();
        stack.pop_back();
        if (j->is_object()) {
            auto asset = j->find("asset");
            auto bundle = j->find("bundle");
            if (asset != j->end() && asset->is_string() &&
                (bundle == j->end() || (bundle->is_string() && bundle->get_ref<const std::string&>() == bundleName)))
                names.push_back(asset->get<std::string>());
        }
        // Needed for the loop to end: iterating over a plain value such as a number yields that
        // value itself, which would be pushed again without end.
        if (j->is_structured())
            for (const auto& child : *j) stack.push_back(&child);
    }
}

// Consumes the payload, so it cannot be used for a second asset. payload.ok is not looked at here;
// callers have to test it first.
std::shared_ptr<Object> MakeAsset(const BundleIndexEntry& entry, AssetPayload&& payload,
                                  const FieldContext::AssetLookup& assets, const std::weak_ptr<AssetBundle>& bundle,
                                  std::string& error) {
    try {
        switch (entry.kind) {
            case AssetKind::Texture:
                // Just the pixel buffer is moved, so width and height can still be read whatever
                // order the arguments are evaluated in.
                return std::make_shared<Texture2D>(payload.image.width, payload.image.height, std::move(payload.image.rgba));
            case AssetKind::Text: return std::make_shared<TextAsset>(std::move(payload.bytes));
            case AssetKind::Skeleton: return std::make_shared<SkeletonDataAsset>(std::move(payload.bytes));
            default: return MakeFromJson(entry, std::move(payload.json), assets, bundle, error);
        }
    } catch (const json::exception& e) {
        // The readers test types before reading; this is the net under them.
        error = std::string("malformed JSON content (") + e.what() + ")";
        return nullptr;
    }
}

// Uses the same reader as videos in a bundle, so the keys, defaults and limits are the same for
// both.
std::shared_ptr<VideoClip> ReadVideoDescription(const std::vector<uint8_t>& bytes, std::string& error) {
    const json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a video description (a JSON object)";
        return nullptr;
    }
    // No asset lookup is needed, because a video description holds numbers and no references.
    FieldContext ctx(nullptr, nullptr);
    try {
        // MakeVideo returns either a VideoClip or null, so the cast does not lose an object and a
        // null here means the context holds the reason.
        auto clip = std::dynamic_pointer_cast<VideoClip>(MakeVideo(doc, ctx));
        if (!clip) error = ctx.error();
        return clip;
    } catch (const json::exception& e) {
        error = std::string("malformed video description (") + e.what() + ")";
        return nullptr;
    }
}

}  // namespace engine
