#pragma once
// The descriptive assets: text, materials, audio and video clip descriptions, skeletal-animation
// data, and the binding and playable assets of the presentation side. Nothing is played
// headless; these carry what content authors wrote so the components that use them can be
// tested against it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../Math.h"
#include "../Object.h"
#include "AssetTypes.h"
#include "Texture2D.h"

namespace engine {

class TextAsset : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Text;
    explicit TextAsset(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    explicit TextAsset(const std::string& text) : m_bytes(text.begin(), text.end()) {}
    std::string GetTypeName() const override { return "TextAsset"; }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<uint8_t> m_bytes;
};

// What a material draws with: a name, its number of passes, and whether this device runs it.
// The shaders themselves are content; only their descriptions exist here. Find looks among
// the built-in ones ("Default", "UI/Default", "Sprites/Default", "Hidden/BlitCopy") and the
// shaders of every loaded bundle.
class Shader : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Shader;
    Shader(std::string name, int passCount = 1, bool supported = true)
        : m_shaderName(std::move(name)), m_passCount(passCount < 1 ? 1 : passCount), m_supported(supported) {
        SetName(m_shaderName);
    }
    std::string GetTypeName() const override { return "Shader"; }
    // The name materials and Find know it by (a bundle names the asset itself by its file).
    const std::string& shaderName() const { return m_shaderName; }
    int passCount() const { return m_passCount; }
    bool isSupported() const { return m_supported; }

    // The shader of that exact name: built-in first, then the loaded bundles in load order;
    // null when none has it.
    static std::shared_ptr<Shader> Find(const std::string& name);

private:
    std::string m_shaderName;
    int m_passCount;
    bool m_supported;
};

// Whether an object is kept out of what the editor shows and saves (flags combine).
enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

// A shader name and named properties of five kinds.
class Material : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Material;
    enum class PropertyType { Float, Int, Color, Vector, Texture };

    explicit Material(std::string shaderName = "Default") : m_shaderName(std::move(shaderName)) {}
    // A material drawing with `shader` (its name becomes the shader name).
    explicit Material(std::shared_ptr<Shader> shader);
    std::string GetTypeName() const override { return "Material"; }
    // A new material with this one's shader, name and properties (a material is not copyable:
    // it is an engine object with its own identity).
    std::shared_ptr<Material> Clone() const;

    const std::string& shaderName() const { return m_shaderName; }
    void SetShaderName(std::string name) { m_shaderName = std::move(name); }
    // The shader it was made from; null for one known only by name.
    const std::shared_ptr<Shader>& shader() const { return m_shader; }
    HideFlags hideFlags = HideFlags::None;

    bool HasProperty(const std::string& name) const { return m_properties.count(name) != 0; }
    std::vector<std::string> GetPropertyNames() const;
    // The getters give the kind's zero value (null texture) for a missing property or one of
    // another kind.
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v);
    int GetInt(const std::string& name) const;
    void SetColor(const std::string& name, const Color& v);
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& v);
    Vector4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> v);
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;

private:
    struct Property {
        PropertyType type = PropertyType::Float;
        float f = 0;
        int i = 0;
        Color color{0, 0, 0, 0};
        Vector4 vector{};
        std::shared_ptr<Texture2D> texture;
    };
    const Property* Find(const std::string& name, PropertyType type) const;

    std::string m_shaderName;
    std::shared_ptr<Shader> m_shader;
    std::map<std::string, Property> m_properties;
};

class AudioClip : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Audio;
    AudioClip(float lengthSeconds, int channels, int frequency)
        : m_length(lengthSeconds), m_channels(channels), m_frequency(frequency) {}
    std::string GetTypeName() const override { return "AudioClip"; }

    float length() const { return m_length; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    // Sample frames: length x frequency, rounded.
    int64_t samples() const;

private:
    float m_length;
    int m_channels;
    int m_frequency;
};

class VideoClip : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Video;
    VideoClip(double lengthSeconds, int width, int height, double frameRate)
        : m_length(lengthSeconds), m_width(width), m_height(height), m_frameRate(frameRate) {}
    std::string GetTypeName() const override { return "VideoClip"; }

    double length() const { return m_length; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    double frameRate() const { return m_frameRate; }
    // length x frame rate, rounded.
    int64_t frameCount() const;

private:
    double m_length;
    int m_width;
    int m_height;
    double m_frameRate;
};

// Skeletal-animation data as the content ships it (the skeleton's JSON or binary form); the
// skeleton runtime reads it.
class SkeletonDataAsset : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Skeleton;
    explicit SkeletonDataAsset(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::string GetTypeName() const override { return "SkeletonDataAsset"; }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<uint8_t> m_bytes;
};

// The names of the playables a timeline binds.
class BindingAsset : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Binding;
    std::string GetTypeName() const override { return "BindingAsset"; }
    std::vector<std::string> playableName;
};

class PlayableAsset;

// One clip of a timeline track: the name it shows and the playable it plays (null for none).
struct TimelineClip {
    std::string displayName;
    std::shared_ptr<PlayableAsset> asset;
};

// A track of a timeline (its name is the object's name): a kind word and its clips in order.
class TrackAsset : public Object {
public:
    explicit TrackAsset(std::string name) : Object(std::move(name)) {}
    std::string GetTypeName() const override { return "TrackAsset"; }
    std::string kind = "Animation";
    std::vector<TimelineClip> clips;
};

// An output of a timeline: the stream's name and the object that feeds it (its track).
class PlayableBinding : public Object {
public:
    PlayableBinding(std::string streamName, std::shared_ptr<Object> source)
        : streamName(std::move(streamName)), sourceObject(std::move(source)) {}
    std::string GetTypeName() const override { return "PlayableBinding"; }
    std::string streamName;
    std::shared_ptr<Object> sourceObject;
};

// A timeline playable: its duration and its description as authored (JSON text). A timeline
// has tracks; its outputs are one binding per track, in track order.
class PlayableAsset : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Playable;
    PlayableAsset(double duration, std::string data) : m_duration(duration), m_data(std::move(data)) {}
    std::string GetTypeName() const override { return "PlayableAsset"; }

    double duration() const { return m_duration; }
    const std::string& data() const { return m_data; }

    const std::vector<std::shared_ptr<TrackAsset>>& tracks() const { return m_tracks; }
    const std::vector<std::shared_ptr<PlayableBinding>>& outputs() const { return m_outputs; }
    void AddTrack(std::shared_ptr<TrackAsset> track) {
        m_outputs.push_back(std::make_shared<PlayableBinding>(track->GetName(), track));
        m_tracks.push_back(std::move(track));
    }

    // Limits of one document: it is outside input.
    static constexpr std::size_t kMaxTracks = 1024;
    static constexpr std::size_t kMaxClips = 8192;

private:
    double m_duration;
    std::string m_data;
    std::vector<std::shared_ptr<TrackAsset>> m_tracks;
    std::vector<std::shared_ptr<PlayableBinding>> m_outputs;
};

}  // namespace engine
