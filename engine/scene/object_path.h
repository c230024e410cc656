// Paths to objects and components inside a scene or prefab file: "Fleet/Boat" names an
// object, "Fleet/Boat:Gun" a component on it. A segment "Boat[2]" is the third sibling named
// "Boat"; a name that itself ends in "[n]" is written with an explicit index ("Slot[1][0]").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class Component;
class SceneObject;

struct PathSegment {
    std::string name;
    size_t index = 0;  // among the siblings of that name
};

std::vector<PathSegment> splitObjectPath(std::string_view path);
std::string pathSegment(std::string_view name, size_t index);
std::string joinPath(std::string_view parent, std::string_view segment);
// joinPath in place, for a path that grows one segment at a time.
void appendPath(std::string& path, std::string_view segment);

// The index-th of `objects` named `segment.name`, or null.
SceneObject* pickSibling(const std::vector<SceneObject*>& objects, const PathSegment& segment);
// Follows the segments from among `roots`; null when a step finds nothing.
SceneObject* findObject(const std::vector<SceneObject*>& roots,
                        const std::vector<PathSegment>& segments);

// The written path of an object from its scene's roots, with indices where names repeat.
std::string objectPath(const SceneObject& object);

// "Gun" or "Gun[1]": a component type and which of that type on its object.
struct ComponentKey {
    std::string type;
    size_t index = 0;
    std::string text() const;
};
// Splits "path:Type[i]" at its last ':'; false when there is no ':'.
bool splitComponentPath(std::string_view path, std::string& objectPart, ComponentKey& key);
ComponentKey parseComponentKey(std::string_view text);
ComponentKey componentKey(const Component& component);
Component* findComponent(const SceneObject& object, const ComponentKey& key);

}  // namespace iw
