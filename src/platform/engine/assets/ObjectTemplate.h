#pragma once
// Object templates and copies of object trees.
//
// A template is an object tree kept as an asset: its root is an inactive scene object that
// survives scene loads, so nothing on it wakes, runs or is found by GameObject::Find, while
// GetComponent and the tree's transforms read as authored. Instantiate builds a fresh tree:
// every object with its name, layer, tag and activity, every component of a registered type
// with its registered fields (references to objects of the tree go to their copies, others
// stay), children in order; then the copy's components wake, as on any newly activated object.
// Copies keep the original's names. Main thread only.
#include <memory>
#include <string>

#include "../GameObject.h"
#include "../Math.h"
#include "../Transform.h"

namespace engine {

// A copy of `original` and its descendants. Without a parent the copy's root stands at the
// original's world position, rotation and scale; with one it is re-parented with
// worldPositionStays. Null, with an error line, for a null or destroyed original. A component
// of a type the registry does not know is left out of the copy with an error line.
std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original,
                                        const std::shared_ptr<Transform>& parent = nullptr,
                                        bool worldPositionStays = false);
// The copy placed at a world position and rotation, then re-parented keeping them.
std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original, const Vector3& position,
                                        const Quaternion& rotation, const std::shared_ptr<Transform>& parent = nullptr);
// Copies the component's object tree and returns the copy of the component.
std::shared_ptr<Component> InstantiateComponent(const std::shared_ptr<Component>& original,
                                                const std::shared_ptr<Transform>& parent = nullptr,
                                                bool worldPositionStays = false);
template <class T>
std::shared_ptr<T> Instantiate(const std::shared_ptr<T>& component, const std::shared_ptr<Transform>& parent = nullptr,
                               bool worldPositionStays = false)
    requires std::is_base_of_v<Component, T>
{
    return std::dynamic_pointer_cast<T>(InstantiateComponent(component, parent, worldPositionStays));
}

// A new object under `parent` (its last child). Nothing wakes when the parent is inactive,
// which makes this the way to build a template's tree in code.
std::shared_ptr<GameObject> CreateChild(const std::shared_ptr<GameObject>& parent, const std::string& name,
                                        bool rect = false);

// References between the objects of one tree (a component naming its own object, binding
// records naming widgets of the tree) would keep a destroyed tree in memory, since everything is
// held by shared pointers. So the registered reference fields of destroyed components are
// cleared: at once for what the asset stand-in destroys itself (unloaded templates), and for
// copies and scene objects made from content, which are destroyed by anyone, by
// ReleaseDestroyedReferences. That runs by itself as copies are made (whenever the count of
// components it watches has doubled), with each sweep of unused assets and each forced
// collection, and when the process ends.

// Clears the reference fields of every component of a destroyed tree now; nothing for a tree
// that is not destroyed.
void ReleaseReferences(const std::shared_ptr<GameObject>& root);
// Clears the reference fields of every destroyed component made from content or by
// Instantiate; the count released.
std::size_t ReleaseDestroyedReferences();

// Makes `root` (a root object, not yet holding anything awake) a template: it turns inactive
// and survives scene loads; copies get `activeInCopies` as their root's activity.
void MarkTemplate(const std::shared_ptr<GameObject>& root, bool activeInCopies = true);
bool IsTemplate(const GameObject& go);
// True for an object of a template's tree (the root or any descendant).
bool IsPartOfTemplate(const GameObject& go);

// The immediate destroy with the engine's guard for assets: an object of a template's tree is
// destroyed only with allowDestroyingAssets; otherwise an error line, and nothing happens.
void DestroyImmediate(const std::shared_ptr<Object>& obj, bool allowDestroyingAssets);
// The activity copies of the template get; the object's own activity for a scene object.
bool ActivityOfCopies(const GameObject& go);

}  // namespace engine
