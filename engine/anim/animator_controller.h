// A controller asset: the parameters, layers, states, blend trees and transitions that an
// animator plays. Loaded from JSON under assets/anim/ once per process and shared; each
// animator keeps its own parameter values, playheads and behaviour copies.
#pragma once

#include "engine/anim/animation_clip.h"
#include "engine/anim/state_behaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iw {

enum class ParameterType { Float, Int, Bool, Trigger };

// Names of parameters and states as animators look them up; FNV-1a over the text.
int32_t animatorHash(std::string_view name);

struct ParameterDef {
    std::string name;
    int32_t hash = 0;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0;  // ints and bools as 0/1 too
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct Condition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct TransitionDef {
    int from = -1;  // state index within the layer, or -1 for "from any state"
    int to = -1;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;     // normalised time of the source state
    float duration = 0.1f;  // seconds of cross-fade
    float offset = 0;       // normalised time the target starts at
};

// A state plays one clip, or a blend of clips placed on one or two parameters.
struct Motion {
    enum class Kind { Clip, Blend1D, Blend2D } kind = Kind::Clip;
    struct Child {
        const AnimationClip* clip = nullptr;
        Vec2 position{0};  // threshold in x for 1D
        float speed = 1;
    };
    std::vector<Child> children;  // exactly one for a clip; 1D sorted by threshold
    int parameterX = -1;
    int parameterY = -1;
};

struct StateDef {
    std::string name;
    int32_t hash = 0;
    Motion motion;
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying the speed, or -1
    // Prototypes, copied into each animator with their types.
    std::vector<std::pair<const StateBehaviourTypes::Type*, std::shared_ptr<StateBehaviour>>>
        behaviours;
};

enum class LayerBlending { Override, Additive };

struct LayerDef {
    std::string name;
    float weight = 1;
    LayerBlending blending = LayerBlending::Override;
    std::vector<std::string> mask;  // bone or humanoid bone names; empty: every bone
    bool ikPass = false;
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;  // in file order, any-state ones first
    int findState(std::string_view name) const;
    int findState(int32_t hash) const;
};

struct AnimatorController {
    static const char* assetKind() { return "AnimatorController"; }
    std::string name;  // the file's name without folder and extension
    std::string path;  // under assets/, as it was loaded
    std::shared_ptr<ClipSet> clips;
    std::vector<ParameterDef> parameters;
    std::vector<LayerDef> layers;
    int findParameter(int32_t hash) const;
};

class AssetStore;
// Registers the loaders of controllers, clip sets and skeletons with the asset store.
void registerAnimAssets(AssetStore& store);

}  // namespace iw
