// Animated figures from the art kit: a root object with an Animator, the skeleton's bone
// objects below it, and the figure's body, one skinned mesh ("Soldier/Body/Friend" ...) that
// the bones bend; the soldier's rifle rides rigidly on the right hand bone.
#pragma once

#include "game/art/palette.h"

#include <string_view>

namespace iw {
class Animator;
class Scene;
class SceneObject;
}  // namespace iw

namespace art {

enum class FigureKind { Soldier, Robot };

// Needs the world's AssetStore (with the animation loaders) and AnimationSystem; the
// skeleton comes from anim/skeletons/, the controller by name from anim/. A figure whose
// assets do not load is built in its rest pose, and the log says why.
iw::SceneObject& makeFigure(iw::Scene& scene, FigureKind kind, Side side,
                            std::string_view controller, iw::SceneObject* parent = nullptr);

// The skeleton file of a kind of figure: "anim/skeletons/soldier.json" ...
std::string_view skeletonPath(FigureKind kind);

}  // namespace art
