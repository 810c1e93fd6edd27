#pragma once
// Decorations of the isometric map, placed per cell from "mapObject.json": objects spawn when
// scripts set a cell up and go back to a pool when it is released, and a cell counts as blocked
// when an active object's sprite covers its centre. The designer tools write the file back
// (and the server's blocking rectangles) from a hand-edited scene.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace Orv {

// One decoration as the file stores it (not the TMX map's own objects).
struct MapObject {
    std::string on, tn, lp, lr, ls;
    int32_t so = 0;
    bool af = false;
    int32_t mi = 0;

    std::shared_ptr<engine::GameObject> m_gameObject;
    int32_t m_index = 0;
    engine::Vector3 m_localPosition, m_localRotation, m_localScale;
};

struct MapObjectData {
    std::vector<std::shared_ptr<MapObject>> mapObjects;  // null entries are skipped
};

struct ServerMapObject {
    std::string or_;  // the key "or"
};

struct ServerMapObjectData {
    std::vector<ServerMapObject> mapObjects;
};

// "(x, y, z)" with one decimal digit each.
std::string VectorText(const engine::Vector3& v);
// A vector text as the file may hold it; (0, 0, 0) for anything that is not one.
engine::Vector3 ParseVectorText(const std::string& text);
// "(x:0.00, y:0.00, width:0.00, height:0.00)".
std::string RectText(const engine::Rect& r);

// Reads a "mapObject.json" document; nullopt when it is not JSON or does not hold the list.
std::optional<MapObjectData> ReadMapObjectData(const std::string& text);
std::string WriteMapObjectData(const MapObjectData& data);
std::string WriteServerMapObjectData(const ServerMapObjectData& data);

// The folder the designer tools write into ("ORV_DESIGNER_DIR"); empty when unset.
std::string DesignerFolder();

class MapObjectScript : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "MapObjectScript"; }

    std::shared_ptr<engine::ui::Button> autoAddBtn, exportBtn, serverExportBtn;
    std::shared_ptr<engine::Canvas> uiCanvas;
    std::shared_ptr<engine::Transform> objectLayer;
    std::shared_ptr<engine::Sprite> addSprite;
    int32_t addSortingOrder = 2470;
    std::string fileName = "mapObject.json";
    std::string texturePath = "Map/MapObj/MapObj/";
    std::string textureDir = "Map/MapObj/";
    std::vector<std::string> noBlock;

    void Awake() override;

    // An empty or absent name means fileName.
    void Parse(const std::optional<std::string>& file);
    // Throw std::runtime_error when objectLayer is unset.
    void SetupObject(int32_t mapIndex);
    void DestroyObject(int32_t mapIndex);
    bool IsObjectGrid(int32_t x, int32_t y);

    void AutoAdd();
    void Export();
    void ServerExport();

    // For tests and scripts that inspect the state.
    const std::map<int32_t, std::vector<std::shared_ptr<MapObject>>>& gridObjects() const { return m_gridObjects; }
    std::size_t pooledCount() const { return m_cacheObject.size(); }

private:
    engine::Transform& Layer(const char* member) const;
    std::shared_ptr<engine::GameObject> CreateObject(const std::string& name, const std::shared_ptr<engine::Sprite>& sprite,
                                                     const engine::Vector3& position, const engine::Vector3& rotation,
                                                     const engine::Vector3& scale, int32_t sortingOrder, bool active);
    int32_t MapWidth() const;
    std::vector<std::shared_ptr<engine::SpriteRenderer>> ActiveRenderers() const;

    std::map<int32_t, std::vector<std::shared_ptr<MapObject>>> m_gridObjects;
    std::optional<MapObjectData> m_mapObjectData;
    std::optional<std::string> m_file;
    std::vector<int32_t> m_setupIndex;
    // Object instance id -> the placed object and its record index.
    std::unordered_map<int64_t, std::pair<std::shared_ptr<engine::GameObject>, int32_t>> m_mapIndexs;
    std::deque<std::shared_ptr<engine::GameObject>> m_cacheObject;
    std::vector<int32_t> m_objectGrids, m_mapGrids;
};

void RegisterMapObjectScriptType();

}  // namespace Orv
