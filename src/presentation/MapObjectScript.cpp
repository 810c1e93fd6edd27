/*
 * Parse reads the decoration records and groups them by cell number; SetupObject turns one cell's
 * records into game objects under objectLayer, and DestroyObject hides them and queues them for
 * reuse by CreateObject. IsObjectGrid tests a cell against the sprites standing at that moment and
 * remembers most answers until Parse loads a file again, so the calls go Parse, SetupObject, then
 * IsObjectGrid. Export and ServerExport work from the live scene instead of the records, so
 * objects made by AutoAdd are written as well.
 */
#include "presentation/MapObjectScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "assets/AssetsUtils.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/EulerAngles.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "files/AtomicFile.h"
#include "files/FileUtils.h"
#include "presentation/Map.h"

namespace Orv {

namespace {

// Writes `text` to `path` atomically, making its folder first.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    AtomicFileWriter w(path.string());
    w.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    w.Commit();
}

// True when `name` could lead out of the folder it is joined to: an absolute path would replace
// the folder, and a ".." part steps upwards. Parts are compared whole, so "a..b.json" passes while
// "a/../b.json" is refused.
bool Climbs(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute() || p.has_root_name()) return true;
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

}  // namespace

// The component ------------------------------------------------------------------------------

void MapObjectScript::Awake() {
    // The listener holds the component weakly. The component already owns its buttons, so a strong
    // pointer here would close a cycle and keep both alive. `this` is used once the weak pointer
    // has shown the component to be alive.
    auto wire = [this](const std::shared_ptr<engine::ui::Button>& b, void (MapObjectScript::*tool)()) {
        if (!engine::IsAlive(b)) return;
        std::weak_ptr<engine::Object> weak = shared_from_this();
        b->onClick->AddListener(std::function<void()>([this, weak, tool] {
            if (engine::IsAlive(weak.lock())) (this->*tool)();
        }));
    };
    wire(autoAddBtn, &MapObjectScript::AutoAdd);
    wire(exportBtn, &MapObjectScript::Export);
    wire(serverExportBtn, &MapObjectScript::ServerExport);
    if (auto go = gameObject()) go->transform()->SetAsLastSibling();
    if (!engine::IsAlive(uiCanvas))
        if (auto canvasObject = engine::GameObject::Find("2dUICanvas")) uiCanvas = canvasObject->GetComponent<engine::Canvas>();
}

engine::Transform& MapObjectScript::Layer(const char* member) const {
    if (!engine::IsAlive(objectLayer))
        throw std::runtime_error(std::string("MapObjectScript.") + member + ": objectLayer is not set");
    return *objectLayer;
}

void MapObjectScript::Parse(const std::optional<std::string>& file) {
    // These three are emptied before the early return below, so even a repeated Parse of the same
    // file makes each cell eligible for SetupObject again.
    m_cacheObject.clear();
    m_setupIndex.clear();
    m_mapIndexs.clear();
    const std::string name = file && !file->empty() ? *file : fileName;
    // The same name again keeps the loaded records and the remembered cell answers. After a failed
    // read or an empty list the file is read anew.
    if (m_file && *m_file == name && m_mapObjectData && !m_gridObjects.empty()) return;
    m_objectGrids.clear();
    m_mapGrids.clear();
    m_gridObjects.clear();
    m_mapObjectData.reset();
    m_file = name;
    auto bytes = FileUtils::Instance()->GetDataFromFile(name);
    if (!bytes || bytes->empty()) {
        engine::Debug::LogError("MapObject Parse error");
        return;
    }
    m_mapObjectData = ReadMapObjectData(std::string(bytes->begin(), bytes->end()));
    if (!m_mapObjectData) return;
    for (std::size_t i = 0; i < m_mapObjectData->mapObjects.size(); ++i) {
        const auto& o = m_mapObjectData->mapObjects[i];
        if (!o) continue;
        // The index counts null entries too: in [A, null, B] the records get 0 and 2. SetupObject
        // compares these numbers to keep file order among siblings.
        o->m_index = static_cast<int32_t>(i);
        m_gridObjects[o->mi].push_back(o);
    }
}

// Places a cell's records once; a second call returns at the search until DestroyObject or Parse
// takes the cell off the list.
void MapObjectScript::SetupObject(int32_t mapIndex) {
    engine::Transform& layer = Layer("SetupObject");
    if (std::find(m_setupIndex.begin(), m_setupIndex.end(), mapIndex) != m_setupIndex.end()) return;
    auto cell = m_gridObjects.find(mapIndex);
    if (cell != m_gridObjects.end()) {
        for (const auto& o : cell->second) {
            const engine::Vector3 zero{};
            // An all-zero vector is taken as not parsed yet, so each text is parsed at the first
            // set-up and the result stays in the record.
            auto isZero = [&](const engine::Vector3& v) { return v.x == zero.x && v.y == zero.y && v.z == zero.z; };
            if (isZero(o->m_localPosition)) o->m_localPosition = ParseVectorText(o->lp);
            if (isZero(o->m_localRotation)) o->m_localRotation = ParseVectorText(o->lr);
            if (isZero(o->m_localScale)) o->m_localScale = ParseVectorText(o->ls);
            auto sprite = AssetsUtils::LoadSriteFromPack(texturePath + o->tn, true);
            if (!sprite) sprite = addSprite;
            // Order 0 counts as unset. The replacement is stored in the record, so a later change
            // of addSortingOrder does not reach it.
            if (o->so == 0) o->so = addSortingOrder;
            // File order among the children: before the first placed object of a later record.
            std::shared_ptr<engine::Transform> before;
            int beforeIndex = 0;
            // The map is unordered, so the whole of it is searched for the lowest sibling index
            // among later records. Objects destroyed elsewhere may still be listed, hence the
            // liveness test.
            for (const auto& [id, placed] : m_mapIndexs) {
                (void)id;
                if (placed.second <= o->m_index || !engine::IsAlive(placed.first)) continue;
                const int idx = placed.first->transform()->GetSiblingIndex();
                if (!before || idx < beforeIndex) {
                    before = placed.first->transform();
                    beforeIndex = idx;
                }
            }
            auto go = CreateObject(o->tn, sprite, o->m_localPosition, o->m_localRotation, o->m_localScale, o->so, o->af);
            o->m_gameObject = go;
            auto t = go->transform();
            if (before) {
                const int mine = t->GetSiblingIndex();
                const int target = before->GetSiblingIndex();
                // Taking an object out from before the target shifts the target down by one: mine
                // 1 and target 4 give 3, while mine 6 and target 4 give 4.
                t->SetSiblingIndex(mine < target ? target - 1 : target);
            } else {
                t->SetAsLastSibling();
            }
            (void)layer;
            m_mapIndexs[go->GetInstanceID()] = {go, o->m_index};
        }
    }
    m_setupIndex.push_back(mapIndex);
}

std::shared_ptr<engine::GameObject> MapObjectScript::CreateObject(const std::string& name,
                                                                  const std::shared_ptr<engine::Sprite>& sprite,
                                                                  const engine::Vector3& position,
                                                                  const engine::Vector3& rotation,
                                                                  const engine::Vector3& scale, int32_t sortingOrder,
                                                                  bool active) {
    std::shared_ptr<engine::GameObject> go;
    // The oldest pooled object is tried first, and dead ones met on the way are dropped.
    while (!go && !m_cacheObject.empty()) {
        auto head = m_cacheObject.front();
        m_cacheObject.pop_front();
        if (engine::IsAlive(head)) {
            go = head;
            go->SetName(name);
            go->SetActive(true);
        }
    }
    if (!go) {
        go = AssetsUtils::NewGameObject(name, false);
        go->AddComponent<engine::SpriteRenderer>();
    }
    auto r = go->GetComponent<engine::SpriteRenderer>();
    if (!r) r = go->AddComponent<engine::SpriteRenderer>();
    auto t = go->transform();
    t->SetParent(objectLayer, false);
    r->sprite = sprite;
    r->sortingOrder = sortingOrder;
    t->SetLocalPosition(position);
    t->SetLocalRotation(engine::Quaternion::Euler(rotation.x, rotation.y, rotation.z));
    t->SetLocalScale(scale);
    r->sortingOrder = sortingOrder;
    // Applied last, since a pooled object was switched on above whatever the record asks for.
    go->SetActive(active);
    return go;
}

// Releases a set-up cell: its live objects are hidden and queued for CreateObject, not destroyed.
// objectLayer is not consulted, so this works without one.
void MapObjectScript::DestroyObject(int32_t mapIndex) {
    auto at = std::find(m_setupIndex.begin(), m_setupIndex.end(), mapIndex);
    if (at == m_setupIndex.end()) return;
    auto cell = m_gridObjects.find(mapIndex);
    if (cell != m_gridObjects.end()) {
        for (const auto& o : cell->second) {
            if (!engine::IsAlive(o->m_gameObject)) continue;
            o->m_gameObject->SetActive(false);
            m_mapIndexs.erase(o->m_gameObject->GetInstanceID());
            m_cacheObject.push_back(o->m_gameObject);
            o->m_gameObject = nullptr;
        }
    }
    m_setupIndex.erase(at);
}

// Climbs from the layer to the nearest TiledMapComponent, which decides alone: the result is -1 if
// it has no map, or if there is no such component.
int32_t MapObjectScript::MapWidth() const {
    for (auto t = objectLayer; t; t = t->parent()) {
        auto go = t->gameObject();
        if (!go) continue;
        if (auto c = go->GetComponent<TiledMapComponent>()) return c->tiledMap ? c->tiledMap->Width : -1;
    }
    return -1;
}

std::vector<std::shared_ptr<engine::SpriteRenderer>> MapObjectScript::ActiveRenderers() const {
    auto go = objectLayer->gameObject();
    return go ? go->GetComponentsInChildren<engine::SpriteRenderer>(false) : std::vector<std::shared_ptr<engine::SpriteRenderer>>{};
}

bool MapObjectScript::IsObjectGrid(int32_t x, int32_t y) {
    engine::Transform& layer = Layer("IsObjectGrid");
    auto layerObject = layer.gameObject();
    if (!layerObject || !layerObject->activeInHierarchy()) return false;
    const int32_t W = MapWidth();
    if (W < 0) return false;
    // Cells are numbered row by row: (3, 2) on a map 100 wide is 203.
    const int32_t key = static_cast<int32_t>(static_cast<int64_t>(x) + static_cast<int64_t>(y) * W);
    if (std::find(m_mapGrids.begin(), m_mapGrids.end(), key) != m_mapGrids.end()) return false;
    if (std::find(m_objectGrids.begin(), m_objectGrids.end(), key) != m_objectGrids.end()) return true;
    auto renderers = ActiveRenderers();
    // With nothing placed the answer is not remembered, so asking before the first SetupObject
    // does not fix the cell as free.
    if (renderers.empty()) return false;
    // The cell's centre in the layer's units, for cells half as high as wide. Cell (3, 2) with W =
    // 100 gives px = 1.5 + 50 - 1 - 0.5 = 50 and py = -0.5 - 0.75 - 0.5 = -1.75.
    const double px = 0.5 * x + 0.5 * W - 0.5 * y - 0.5, py = -0.5 - 0.25 * x - 0.25 * y;
    for (const auto& r : renderers) {
        auto go = r->gameObject();
        if (!go || !go->activeInHierarchy() || !r->sprite) continue;
        // Compares the object's name, which SetupObject takes from tn; ServerExport compares the
        // texture's name instead.
        if (std::find(noBlock.begin(), noBlock.end(), go->GetName()) != noBlock.end()) continue;
        const auto t = go->transform();
        const auto s = t->localScale();
        const auto p = t->localPosition();
        const auto size = r->sprite->size();
        // The box is centred on the local position and ignores rotation. A 2 by 1 sprite at (50,
        // -1.5) spans 49 to 51 and -2 to -1, so it covers the point (50, -1.75).
        const double w = static_cast<double>(s.x) * size.x, h = static_cast<double>(s.y) * size.y;
        const double left = p.x - w / 2, bottom = p.y - h / 2;
        if (left <= px && px <= left + w && bottom <= py && py <= bottom + h) {
            m_objectGrids.push_back(key);
            return true;
        }
    }
    m_mapGrids.push_back(key);
    return false;
}

void MapObjectScript::AutoAdd() {
    if (!engine::IsAlive(objectLayer)) return;
    // The layer's point under the main camera's screen corner; the layer's origin without a
    // camera.
    engine::Vector3 at;
    if (auto camera = engine::Camera::main(); engine::IsAlive(camera)) {
        const auto local = objectLayer->InverseTransformPoint(camera->ScreenToWorldPoint({0, 0, 0}));
        at = {local.x, local.y, 0};
    }
    // The new object has no record and no entry in m_mapIndexs, so DestroyObject leaves it alone.
    CreateObject("object", addSprite, at, {0, 0, 0}, {1, 1, 1}, addSortingOrder, true);
}

void MapObjectScript::Export() {
    if (!engine::IsAlive(objectLayer)) return;
    const std::string folder = DesignerFolder();
    if (folder.empty()) {
        engine::Debug::LogError("MapObjectScript.Export: ORV_DESIGNER_DIR is not set; nothing is written");
        return;
    }
    if (Climbs(fileName)) {
        engine::Debug::LogError("MapObjectScript.Export: the file name \"" + fileName + "\" leaves its folder");
        return;
    }
    const int32_t W = std::max(MapWidth(), 0);
    MapObjectData data;
    // Records are rebuilt from what stands under the layer now; decorations of cells that are not
    // set up are absent from the written file.
    for (const auto& r : ActiveRenderers()) {
        auto go = r->gameObject();
        auto t = go->transform();
        auto o = std::make_shared<MapObject>();
        o->on = go->GetName();
        o->tn = r->sprite && r->sprite->texture() ? r->sprite->texture()->GetName() : std::string();
        const auto p = t->localPosition();
        o->lp = VectorText(p);
        o->lr = VectorText(engine::EulerAnglesOf(t->localRotation()));
        o->ls = VectorText(t->localScale());
        o->so = r->sortingOrder;
        o->af = go->activeSelf();
        // Turns the position into a row a and a column b. With W = 100 and p = (50.5, -2): X = 4,
        // a = floor((4 - 1) * 0.5) = 1, b = floor(4 - 1) = 3, so mi = 103.
        const double X = (static_cast<double>(p.y) + 1) * -4;
        const double a = std::floor((X - (2.0 * p.x - W)) * 0.5);
        const double b = std::floor(X - a);
        // Clamped while still a double, because converting an out-of-range double to int32_t is
        // undefined.
        o->mi = static_cast<int32_t>(std::clamp(b + a * W, double{INT32_MIN}, double{INT32_MAX}));
        data.mapObjects.push_back(std::move(o));
    }
    try {
        WriteFile(std::filesystem::path(folder) / "StreamingAssets" / fileName, WriteMapObjectData(data));
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("MapObjectScript.Export: ") + e.what());
    }
}

void MapObjectScript::ServerExport() {
    if (!engine::IsAlive(objectLayer)) return;
    const std::string folder = DesignerFolder();
    if (folder.empty()) {
        engine::Debug::LogError("MapObjectScript.ServerExport: ORV_DESIGNER_DIR is not set; nothing is written");
        return;
    }
    ServerMapObjectData data;
    for (const auto& r : ActiveRenderers()) {
        auto go = r->gameObject();
        if (!go->activeInHierarchy()) continue;
        const std::string texture = r->sprite && r->sprite->texture() ? r->sprite->texture()->GetName() : std::string();
        if (std::find(noBlock.begin(), noBlock.end(), texture) != noBlock.end()) continue;
        const auto t = go->transform();
        const auto s = t->localScale();
        const auto p = t->localPosition();
        const auto size = r->sprite ? r->sprite->size() : engine::Vector2{};
        const float w = s.x * size.x, h = s.y * size.y;
        // The same box that IsObjectGrid tests, given by its lower-left corner: a 2 by 1 sprite at
        // (50, -1.5) becomes x 49, y -2, width 2, height 1.
        data.mapObjects.push_back({RectText({p.x - w / 2, p.y - h / 2, w, h})});
    }
    try {
        WriteFile(std::filesystem::path(folder) / "Server" / "mapObject.json", WriteServerMapObjectData(data));
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("MapObjectScript.ServerExport: ") + e.what());
    }
}

// The field names are plain strings, so renaming a member leaves them unchanged.
void RegisterMapObjectScriptType() {
    engine::ComponentRegistry::Register<MapObjectScript>("MapObjectScript")
        .Field("autoAddBtn", &MapObjectScript::autoAddBtn)
        .Field("exportBtn", &MapObjectScript::exportBtn)
        .Field("serverExportBtn", &MapObjectScript::serverExportBtn)
        .Field("uiCanvas", &MapObjectScript::uiCanvas)
        .Field("objectLayer", &MapObjectScript::objectLayer)
        .Field("addSprite", &MapObjectScript::addSprite)
        .Field("addSortingOrder", &MapObjectScript::addSortingOrder)
        .Field("fileName", &MapObjectScript::fileName)
        .Field("texturePath", &MapObjectScript::texturePath)
        .Field("textureDir", &MapObjectScript::textureDir)
        .Field("noBlock", &MapObjectScript::noBlock);
}

}  // namespace Orv
