/*
 * Finds shaders by name, keeps the typed properties of materials, and derives sample and frame
 * counts for clips. A material stores one value per property name together with its type: a setter
 * replaces the whole entry, and a getter goes through Material::Find, which gives a value only if
 * the type agrees.
 */
#include "DataAssets.h"

#include <cmath>

#include "AssetBundle.h"

namespace engine {

// Built-in shaders are tried first and so hide a bundle's shader of the same name. They are
// created once, on first use, and shared by later calls. Any other name makes each loaded bundle
// load its shaders until one matches; null means none did.
std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    static const std::vector<std::shared_ptr<Shader>> builtIn = [] {
        std::vector<std::shared_ptr<Shader>> v;
        for (const char* n : {"Default", "UI/Default", "Sprites/Default", "Hidden/BlitCopy"})
            v.push_back(std::make_shared<Shader>(n));
        return v;
    }();
    for (const auto& s : builtIn)
        if (s->shaderName() == name) return s;
    for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles())
        for (const auto& asset : bundle->LoadAllAssets(AssetTypeBit(AssetKind::Shader)))
            if (auto s = std::dynamic_pointer_cast<Shader>(asset); IsAlive(s) && s->shaderName() == name) return s;
    return nullptr;
}

// A null shader leaves the name "Default" and no shader object. The name must be read before the
// move empties the argument, which depends on m_shaderName being declared before m_shader.
Material::Material(std::shared_ptr<Shader> shader)
    : m_shaderName(shader ? shader->shaderName() : "Default"), m_shader(std::move(shader)) {}

// The copy has its own property table, so setting a value on one leaves the other alone; the
// shader and textures are shared.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(m_shaderName);
    copy->m_shader = m_shader;
    copy->SetName(GetName());
    copy->m_properties = m_properties;
    return copy;
}

std::vector<std::string> Material::GetPropertyNames() const {
    std::vector<std::string> out;
    for (const auto& p : m_properties) out.push_back(p.first);
    return out;
}

// Null for a missing name and for one stored with another type. After SetInt("x", 3),
// GetFloat("x") therefore yields 0, with no conversion.
const Material::Property* Material::Find(const std::string& name, PropertyType type) const {
    auto it = m_properties.find(name);
    return it != m_properties.end() && it->second.type == type ? &it->second : nullptr;
}

// Starts from a fresh Property, so nothing of an earlier value or type under this name remains.
void Material::SetFloat(const std::string& name, float v) {
    Property p;
    p.type = PropertyType::Float;
    p.f = v;
    m_properties[name] = p;
}
float Material::GetFloat(const std::string& name) const {
    auto* p = Find(name, PropertyType::Float);
    return p ? p->f : 0.0f;
}
void Material::SetInt(const std::string& name, int v) {
    Property p;
    p.type = PropertyType::Int;
    p.i = v;
    m_properties[name] = p;
}
int Material::GetInt(const std::string& name) const {
    auto* p = Find(name, PropertyType::Int);
    return p ? p->i : 0;
}
void Material::SetColor(const std::string& name, const Color& v) {
    Property p;
    p.type = PropertyType::Color;
    p.color = v;
    m_properties[name] = p;
}
Color Material::GetColor(const std::string& name) const {
    auto* p = Find(name, PropertyType::Color);
    return p ? p->color : Color(0, 0, 0, 0);
}
void Material::SetVector(const std::string& name, const Vector4& v) {
    Property p;
    p.type = PropertyType::Vector;
    p.vector = v;
    m_properties[name] = p;
}
Vector4 Material::GetVector(const std::string& name) const {
    auto* p = Find(name, PropertyType::Vector);
    return p ? p->vector : Vector4{};
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture2D> v) {
    Property p;
    p.type = PropertyType::Texture;
    p.texture = std::move(v);
    m_properties[name] = p;
}
// Null can mean missing, of another type, or set to null.
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& name) const {
    auto* p = Find(name, PropertyType::Texture);
    return p ? p->texture : nullptr;
}

// Multiplied as double and rounded to the nearest whole: 2.5 seconds at 44100 give 110250.
int64_t AudioClip::samples() const { return std::llround(static_cast<double>(m_length) * m_frequency); }

// Rounding matters because the product often falls just short: 10.01 seconds at 29.97 make
// 299.9997, which counts as 300, not 299.
int64_t VideoClip::frameCount() const { return std::llround(m_length * m_frameRate); }

}  // namespace engine
