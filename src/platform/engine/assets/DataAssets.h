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

// A shader name and named properties of five kinds.
class Material : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Material;
    enum class PropertyType { Float, Int, Color, Vector, Texture };

    explicit Material(std::string shaderName = "Default") : m_shaderName(std::move(shaderName)) {}
    std::string GetTypeName() const override { return "Material"; }
    // A new material with this one's shader, name and properties (a material is not copyable:
    // it is an engine object with its own identity).
    std::shared_ptr<Material> Clone() const;

    const std::string& shaderName() const { return m_shaderName; }
    void SetShaderName(std::string name) { m_shaderName = std::move(name); }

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

// A timeline playable: its duration and its description as authored (JSON text).
class PlayableAsset : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Playable;
    PlayableAsset(double duration, std::string data) : m_duration(duration), m_data(std::move(data)) {}
    std::string GetTypeName() const override { return "PlayableAsset"; }

    double duration() const { return m_duration; }
    const std::string& data() const { return m_data; }

private:
    double m_duration;
    std::string m_data;
};

}  // namespace engine
