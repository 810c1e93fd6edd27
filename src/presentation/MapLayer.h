#pragma once
// What every kind of tile-map layer has: a name, a size in cells, a depth, visibility, opacity,
// custom properties and the scene object the layer's content hangs under.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"

namespace pugi {
class xml_node;
}

namespace Tessmap {

class Map;

// A map's, layer's, tile's or object's custom properties, in document order.
class PropertyCollection {
public:
    std::vector<std::pair<std::string, std::string>> entries;

    const std::string* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    // Reads the "property" children of a "properties" element ("value" attribute, else the text).
    static std::shared_ptr<PropertyCollection> Read(const pugi::xml_node& properties);
};

// The five property readers shared by maps, layers and tiles. A missing property reads as ""
// / false / 0.
struct PropertyReader {
    static std::string AsString(const std::shared_ptr<PropertyCollection>& p, const std::string& name);
    static bool AsBoolean(const std::shared_ptr<PropertyCollection>& p, const std::string& name);
    static int AsInt(const std::shared_ptr<PropertyCollection>& p, const std::string& name);
    static float AsFloat(const std::shared_ptr<PropertyCollection>& p, const std::string& name);
    static bool Has(const std::shared_ptr<PropertyCollection>& p, const std::string& name);
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    virtual ~Layer() = default;

    std::string Name;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t LayerDepth = 0;
    bool Visible = true;
    float Opacity = 1.0f;
    std::shared_ptr<PropertyCollection> Properties;
    std::shared_ptr<engine::GameObject> LayerGameObject;

    std::string GetPropertyAsString(const std::string& name) const { return PropertyReader::AsString(Properties, name); }
    bool GetPropertyAsBoolean(const std::string& name) const { return PropertyReader::AsBoolean(Properties, name); }
    int GetPropertyAsInt(const std::string& name) const { return PropertyReader::AsInt(Properties, name); }
    float GetPropertyAsFloat(const std::string& name) const { return PropertyReader::AsFloat(Properties, name); }
    bool HasProperty(const std::string& name) const { return PropertyReader::Has(Properties, name); }

    // Reads "name" (required), "width", "height", "visible", "opacity" and the properties, and
    // makes the layer object under the map object.
    void ReadBase(const pugi::xml_node& node, const Map& map);
};

}  // namespace Tessmap
