/*
 * Copies object trees, remembers which trees are templates, and breaks reference cycles in
 * destroyed ones. A copy is built in fixed stages: the source tree is flattened, inactive objects
 * are made and mapped to their sources, components are attached and mapped, fields are copied
 * through that map, and only then is the root placed and activated. Two process-wide tables back
 * this, one of template marks and one of watched components; both hold weak pointers, so neither
 * keeps an object alive, and both are pruned as they grow. The last part compares shared pointer
 * counts with the holds a tree explains by itself, to tell whether anyone else uses it.
 */
#include "ObjectTemplate.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "../Debug.h"
#include "AssetInternal.h"
#include "ComponentRegistry.h"

namespace engine {

namespace {

// The root of a template is itself switched off, so the activity its copies should get has to be
// remembered separately.
struct Mark {
    std::weak_ptr<GameObject> root;
    bool activeInCopies = true;
};

struct Marks {
    std::unordered_map<const GameObject*, Mark> byObject;
    // Table size at which marks of freed roots are dropped; MarkTemplate raises it afterwards.
    std::size_t purgeAt = 64;
};

Marks& M() {
    static Marks m;
    return m;
}

// Marks are keyed by address, and a freed root's address can be reused by a new object. The stale
// entry's weak pointer then locks to null, so the newcomer is not taken for a template.
const Mark* FindMark(const GameObject& go) {
    auto& marks = M().byObject;
    auto it = marks.find(&go);
    if (it == marks.end() || it->second.root.lock().get() != &go) return nullptr;
    return &it->second;
}

// Parents come before their children and siblings keep their order: A with children B (holding C)
// and D gives A, B, C, D. MakeObjects relies on this. A destroyed child is left out with its whole
// subtree.
void CollectTree(const std::shared_ptr<GameObject>& go, std::vector<std::shared_ptr<GameObject>>& out) {
    out.push_back(go);
    for (const auto& t : go->transform()->children()) {
        auto child = t->gameObject();
        if (child && !child->IsDestroyed()) CollectTree(child, out);
    }
}

bool IsRect(const GameObject& go) { return dynamic_cast<const RectTransform*>(go.transform().get()) != nullptr; }

void CopyFields(const ComponentType& type, const Component& from, Component& to, const CloneContext& map) {
    for (const auto& f : type.fields())
        if (f.copy) f.copy(from, to, map);
}

// The objects of the copy, inactive, parented and with their components; fields not yet set.
std::vector<std::shared_ptr<GameObject>> MakeObjects(const std::vector<std::shared_ptr<GameObject>>& sources,
                                                     CloneContext& map) {
    std::vector<std::shared_ptr<GameObject>> copies;
    copies.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto& src = sources[i];
        auto copy = GameObject::Create(src->GetName(), IsRect(*src));
        // Switched off before any component is attached, so nothing can wake on a half-built copy.
        copy->SetActive(false);
        copy->layer = src->layer;
        copy->tag = src->tag;
        // Object and transform are both entered, since a field may refer to either and the parent
        // lookup below goes by transform.
        map.Add(src.get(), copy);
        map.Add(src->transform().get(), copy->transform());
        // The parent's copy is already in the map because parents come first. The root is skipped:
        // its source's parent lies outside the tree.
        if (i > 0) copy->transform()->SetParent(map.Map(src->transform()->parent()), false);
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Works in two passes. Every component is created and mapped before any field is copied, because a
// field may refer to a component that comes later in the tree.
std::shared_ptr<GameObject> CopyTree(const std::shared_ptr<GameObject>& original, CloneContext& map) {
    std::vector<std::shared_ptr<GameObject>> sources;
    CollectTree(original, sources);
    auto copies = MakeObjects(sources, map);
    struct Pair {
        const Component* from;
        Component* to;
        const ComponentType* type;
    };
    std::vector<Pair> pairs;
    std::set<std::string> missing;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        for (const auto& c : sources[i]->components()) {
            // GameObject::Create has already given the copy its transform; that one's fields are
            // copied in the next loop.
            if (c->IsDestroyed() || c.get() == sources[i]->transform().get()) continue;
            const ComponentType* type = ComponentRegistry::TypeOf(*c);
            auto made = type ? type->Create() : nullptr;
            if (!made) {
                // A set, so a type that occurs many times is named once in the error line.
                missing.insert(c->GetTypeName());
                continue;
            }
            copies[i]->AttachComponent(made);
            assetdetail::WatchReferences(made);
            map.Add(c.get(), made);
            pairs.push_back({c.get(), made.get(), type});
        }
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto from = sources[i]->transform();
        if (const ComponentType* type = ComponentRegistry::TypeOf(*from))
            CopyFields(*type, *from, *copies[i]->transform(), map);
        // Children can take their own activity now, as the root above them is still off and holds
        // them all back. The root's activity is left to Finish.
        if (i > 0) copies[i]->SetActive(sources[i]->activeSelf());
    }
    for (const auto& p : pairs) CopyFields(*p.type, *p.from, *p.to, map);
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        Debug::LogError("Instantiate: the copy of '" + original->GetName() +
                        "' goes without its components of types the registry does not know: " + list);
    }
    return copies.front();
}

std::shared_ptr<GameObject> CopyOf(const std::shared_ptr<GameObject>& original, CloneContext& map) {
    if (!IsAlive(original)) {
        Debug::LogError("Instantiate: the object to copy is null or destroyed");
        return nullptr;
    }
    auto root = CopyTree(original, map);
    const auto from = original->transform();
    // The copied fields are relative to the original's parent, which the copy does not have, so
    // world values replace them. A source at local x = 1 under an unrotated, unscaled parent at x
    // = 5 puts the copy at x = 6.
    if (from->parent()) {
        auto t = root->transform();
        t->SetPosition(from->position());
        t->SetRotation(from->rotation());
        t->SetLocalScale(from->lossyScale());
    }
    return root;
}

// Activation is the last step, so components wake with their fields set and already under their
// final parent. A null or destroyed parent leaves the copy without one.
std::shared_ptr<GameObject> Finish(const std::shared_ptr<GameObject>& original, std::shared_ptr<GameObject> root,
                                   const std::shared_ptr<Transform>& parent, bool worldPositionStays) {
    if (IsAlive(parent)) root->transform()->SetParent(parent, worldPositionStays);
    root->SetActive(ActivityOfCopies(*original));
    return root;
}

}  // namespace

std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original,
                                        const std::shared_ptr<Transform>& parent, bool worldPositionStays) {
    CloneContext map;
    auto root = CopyOf(original, map);
    return root ? Finish(original, root, parent, worldPositionStays) : nullptr;
}

std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original, const Vector3& position,
                                        const Quaternion& rotation, const std::shared_ptr<Transform>& parent) {
    CloneContext map;
    auto root = CopyOf(original, map);
    if (!root) return nullptr;
    // Set before Finish so that the components wake at the requested place; passing true there
    // keeps this world pose through the re-parenting.
    root->transform()->SetPosition(position);
    root->transform()->SetRotation(rotation);
    return Finish(original, root, parent, true);
}

std::shared_ptr<Component> InstantiateComponent(const std::shared_ptr<Component>& original,
                                                const std::shared_ptr<Transform>& parent, bool worldPositionStays) {
    // A dead component becomes a null object here, and CopyOf reports it.
    auto go = IsAlive(original) ? original->gameObject() : nullptr;
    CloneContext map;
    auto root = CopyOf(go, map);
    if (!root) return nullptr;
    Finish(go, root, parent, worldPositionStays);
    // The map returns a reference it has no entry for unchanged, so getting the original back
    // means the component was not copied.
    auto copy = map.Map(original);
    return copy.get() == original.get() ? nullptr : copy;  // left out of the copy
}

std::shared_ptr<GameObject> CreateChild(const std::shared_ptr<GameObject>& parent, const std::string& name, bool rect) {
    auto go = GameObject::Create(name, rect);
    if (!IsAlive(parent)) return go;
    // The object is off while it moves, so switching it on again takes effect under the new parent
    // and does nothing visible below an inactive one.
    go->SetActive(false);
    go->transform()->SetParent(parent->transform(), false);
    go->SetActive(true);
    return go;
}

namespace {

void ClearReferenceFields(Component& c) {
    if (const ComponentType* type = ComponentRegistry::TypeOf(c))
        for (const auto& f : type->fields())
            if (f.clear) f.clear(c);
}

// A type with no clearable field can never hold a tree in memory, so its components need no
// watching.
bool HoldsReferences(const ComponentType& type) {
    for (const auto& f : type.fields())
        if (f.clear) return true;
    return false;
}

struct Watched {
    std::vector<std::weak_ptr<Component>> components;
    std::size_t scanAt = 256;
    // The process is ending: whatever is still watched goes, destroyed or not.
    ~Watched() {
        for (auto& w : components)
            if (auto c = w.lock()) ClearReferenceFields(*c);
    }
};

Watched& W() {
    static Watched w;
    return w;
}

}  // namespace

namespace assetdetail {
// Scans are spaced by growth to keep their cost small per component. The first comes at 256
// entries; if 200 survive, the next waits for 400, and if 100 survive, for 256 again.
void WatchReferences(const std::shared_ptr<Component>& component) {
    const ComponentType* type = ComponentRegistry::TypeOf(*component);
    if (!type || !HoldsReferences(*type)) return;
    Watched& w = W();
    w.components.push_back(component);
    if (w.components.size() < w.scanAt) return;
    ReleaseDestroyedReferences();
    w.scanAt = std::max<std::size_t>(256, w.components.size() * 2);
}
}  // namespace assetdetail

// Entries already freed are dropped without being counted. A destroyed component is cleared once
// and then leaves the list, while living ones stay watched.
std::size_t ReleaseDestroyedReferences() {
    auto& list = W().components;
    std::size_t released = 0;
    std::vector<std::weak_ptr<Component>> keep;
    keep.reserve(list.size());
    auto watching = std::move(list);  // clearing a field may free components watched here
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // entries may arrive.
    list.clear();
    for (auto& w : watching) {
        auto c = w.lock();
        if (!c) continue;
        if (!c->IsDestroyed()) {
            keep.push_back(std::move(w));
            continue;
        }
        ClearReferenceFields(*c);
        ++released;
    }
    for (auto& w : list) keep.push_back(std::move(w));  // watched while releasing
    list = std::move(keep);
    return released;
}

// Children are put on the stack before the object's own fields are cleared, and `go` holds the
// object meanwhile, so clearing cannot free what is still to be visited.
void ReleaseReferences(const std::shared_ptr<GameObject>& root) {
    if (!root || !root->IsDestroyed()) return;
    // A destroyed tree keeps its transforms' children, so it can still be walked.
    std::vector<std::shared_ptr<GameObject>> stack{root};
    while (!stack.empty()) {
        auto go = std::move(stack.back());
        stack.pop_back();
        for (const auto& t : go->transform()->children())
            if (auto child = t->gameObject()) stack.push_back(std::move(child));
        for (const auto& c : go->components()) ClearReferenceFields(*c);
    }
}

void MarkTemplate(const std::shared_ptr<GameObject>& root, bool activeInCopies) {
    if (!IsAlive(root)) return;
    root->SetActive(false);
    DontDestroyOnLoad(root);
    Marks& m = M();
    // Purging runs before the insertion and only at the threshold. With 64 marks of which 40 are
    // live, the next purge waits for 80. Marking the same root again just replaces its entry.
    if (m.byObject.size() >= m.purgeAt) {
        for (auto it = m.byObject.begin(); it != m.byObject.end();)
            it = it->second.root.expired() ? m.byObject.erase(it) : std::next(it);
        m.purgeAt = std::max<std::size_t>(64, m.byObject.size() * 2);
    }
    m.byObject[root.get()] = Mark{root, activeInCopies};
}

bool IsTemplate(const GameObject& go) { return FindMark(go) != nullptr; }

// Only roots carry marks, so the question is passed up to the root of the tree; an object without
// one is looked up itself.
bool IsPartOfTemplate(const GameObject& go) {
    auto root = go.transform() ? go.transform()->root() : nullptr;
    auto rootObject = root ? root->gameObject() : nullptr;
    return IsTemplate(rootObject ? *rootObject : go);
}

void DestroyImmediate(const std::shared_ptr<Object>& obj, bool allowDestroyingAssets) {
    if (!allowDestroyingAssets) {
        std::shared_ptr<GameObject> go = std::dynamic_pointer_cast<GameObject>(obj);
        if (!go)
            if (auto c = std::dynamic_pointer_cast<Component>(obj)) go = c->gameObject();
        // A component is judged by the object it sits on. Something already destroyed, or neither
        // object nor component, goes straight on to the plain destroy.
        if (go && IsAlive(obj) && IsPartOfTemplate(*go)) {
            Debug::LogError("Destroying assets is not permitted to avoid data loss. If you really want to remove an "
                            "asset use DestroyImmediate (theObject, true);");
            return;
        }
    }
    Object::DestroyImmediate(obj);
}

// A template's own flag is off by design and says nothing about its copies, so the mark takes
// precedence.
bool ActivityOfCopies(const GameObject& go) {
    const Mark* mark = FindMark(go);
    return mark ? mark->activeInCopies : go.activeSelf();
}

namespace assetdetail {

namespace {
// Tallies the shared pointers a tree accounts for by itself. `held` keeps the objects alive during
// the count and adds one to each use count, which the final comparison allows for.
struct TreeCount {
    std::vector<std::shared_ptr<Object>> held;  // one hold on every object of the tree
    std::unordered_map<const Object*, long> expected;

    void Add(std::shared_ptr<Object> o, long holders) {
        expected[o.get()] += holders;
        held.push_back(std::move(o));
    }
    // The holds the tree's structure puts on its objects: the world's list of objects, each
    // object's component list and transform, each parent's list of children.
    void Walk(const GameObject& go) {
        for (const auto& c : go.components()) Add(c, 1);
        // Comes on top of the one added for the component list. A child's transform thus expects
        // three: the list, its object's own pointer and the parent's list of children. A root's
        // expects two.
        expected[go.transform().get()] += go.transform()->parent() ? 2 : 1;
        for (const auto& t : go.transform()->children()) {
            auto child = t->gameObject();
            if (!child) continue;
            const long world = child->IsDestroyed() ? 0 : 1;
            // Taken before `child` is moved away; the object itself stays put, held by `held`.
            const GameObject& ref = *child;
            Add(std::move(child), world);
            Walk(ref);
        }
    }
    // References between the tree's own objects hold them too.
    void CountInnerReferences() {
        for (std::size_t i = 0; i < held.size(); ++i) {
            auto* c = dynamic_cast<const Component*>(held[i].get());
            const ComponentType* type = c ? ComponentRegistry::TypeOf(*c) : nullptr;
            if (!type) continue;
            for (const auto& f : type->fields())
                if (f.visit)
                    f.visit(*c, [this](const Object* o) {
                        if (auto it = expected.find(o); it != expected.end()) ++it->second;
                    });
        }
    }
};
}  // namespace

// `cacheHolders` is the number of pointers the caller's cache has on the root. For a live root
// with one, 2 are expected plus the one in `held`: a use count of 3 means unused, 4 means someone
// else has it. Any mismatch on any object of the tree, even a lower count, is answered as in use.
bool InUseOutsideCache(const std::shared_ptr<Object>& root, long cacheHolders) {
    auto* go = dynamic_cast<const GameObject*>(root.get());
    if (!go) return root.use_count() > cacheHolders;
    TreeCount count;
    count.Add(root, (go->IsDestroyed() ? 0 : 1) + cacheHolders);
    count.Walk(*go);
    count.CountInnerReferences();
    for (const auto& h : count.held)
        if (h.use_count() != count.expected[h.get()] + 1) return true;
    return false;
}

}  // namespace assetdetail

}  // namespace engine
