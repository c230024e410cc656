// Plays a controller asset on a figure: parameters set by game code drive states, blends and
// transitions on each layer; every frame the animation step poses the skeleton's bones, then
// hands the figure's root motion to the root-motion pass and its goals to the IK pass.
//
// Frame step of one animator (the world's animate point, see engine/core/world.h):
//   1. each layer runs its transitions and advances its playheads; behaviours are told of
//      states entered and left, animation events are sent to the object;
//   2. the layers' poses are mixed (override or additive, by weight and mask) into the bones;
//   3. root-motion pass: components of the object that implement onRootMotionPass are called
//      and the root motion is theirs; with none, it moves the object when applyRootMotion;
//   4. IK pass: for each layer marked for IK, onIKPass(layer) on the object's components,
//      which set goals; then the look-at is applied and hands and feet are solved. Goal weights
//      go back to 0 at the start of every IK pass, so a goal lasts one frame.
#pragma once

#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class IKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

struct AnimatorStateInfo {
    int32_t hash = 0;           // 0: no state (no next state outside a transition)
    std::string_view name;
    // Whole part: completed loops. A state that does not loop keeps growing past 1.
    float normalizedTime = 0;
    float length = 0;           // seconds of one pass at the state's speed
    bool loop = false;
    bool isName(std::string_view n) const { return hash != 0 && name == n; }
};

class Animator : public Component {
public:
    static constexpr const char* typeName = "Animator";
    static void describe(TypeBuilder& t);
    static int32_t stringToHash(std::string_view name) { return animatorHash(name); }

    Animator();
    ~Animator() override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    // The controller. Replacing it keeps the values of parameters whose name and type both
    // match; every layer starts over in the new controller's default state (the old states
    // are left, the new ones entered).
    const std::shared_ptr<AnimatorController>& controller() const { return ctrl.asset; }
    void setController(std::shared_ptr<AnimatorController> controller);
    // "SwimmingAnimator" reads assets/anim/SwimmingAnimator.json. An unknown or broken asset
    // logs an error and keeps the controller there was; returns whether it changed.
    bool loadController(std::string_view name);

    // The skeleton the clips pose; its bones are found by name below this object.
    const std::shared_ptr<Skeleton>& skeleton() const { return skel.asset; }
    void setSkeleton(std::shared_ptr<Skeleton> skeleton);
    Transform* boneTransform(HumanBone bone) const;
    Transform* boneTransform(std::string_view boneName) const;

    bool applyRootMotion = false;

    // Parameters by name or by stringToHash(name). An unknown name or the wrong type logs
    // an error once per name and changes nothing; reading one gives 0 or false.
    void setFloat(std::string_view name, float value);
    void setFloat(int32_t id, float value);
    // Moves toward value by one step of dt with the damping time (seconds).
    void setFloat(std::string_view name, float value, float dampTime, float dt);
    void setFloat(int32_t id, float value, float dampTime, float dt);
    void setInteger(std::string_view name, int value);
    void setInteger(int32_t id, int value);
    void setBool(std::string_view name, bool value);
    void setBool(int32_t id, bool value);
    // A trigger stays set until a transition that tests it fires, or resetTrigger.
    void setTrigger(std::string_view name);
    void setTrigger(int32_t id);
    void resetTrigger(std::string_view name);
    void resetTrigger(int32_t id);
    float getFloat(std::string_view name) const;
    float getFloat(int32_t id) const;
    int getInteger(std::string_view name) const;
    int getInteger(int32_t id) const;
    bool getBool(std::string_view name) const;
    bool getBool(int32_t id) const;
    bool hasParameter(std::string_view name) const;

    // Starts a cross-fade to the named state over `duration` seconds (0: at once) on a
    // layer, the target starting at normalised time `offset`. An unknown state logs an
    // error and nothing changes.
    void crossFade(std::string_view state, float duration, int layer = 0, float offset = 0);
    void play(std::string_view state, int layer = 0, float offset = 0) {
        crossFade(state, 0, layer, offset);
    }

    int layerCount() const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);
    AnimatorStateInfo currentState(int layer = 0) const;
    AnimatorStateInfo nextState(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    // The weight of the next state in a running transition, 0 to 1 (0 outside one).
    float transitionProgress(int layer = 0) const;

    // The root motion of this frame, in world space; valid during the root-motion pass.
    Vec3 deltaPosition() const { return rootDeltaPos; }
    Quat deltaRotation() const { return rootDeltaRot; }

    // IK goals, in world space; set them inside onIKPass.
    void setIKPosition(IKGoal goal, Vec3 position);
    void setIKRotation(IKGoal goal, Quat rotation);
    void setIKPositionWeight(IKGoal goal, float weight);
    void setIKRotationWeight(IKGoal goal, float weight);
    // Where the elbow or knee points; without a hint the chain bends as animated.
    void setIKHintPosition(IKGoal goal, Vec3 position);
    void setIKHintPositionWeight(IKGoal goal, float weight);
    void setLookAtPosition(Vec3 position);
    // Body turns spine and chest, head turns neck and head, eyes the eye bones; clamp 0
    // lets the look turn up to 180 degrees away from the animated facing, 1 up to 90.
    void setLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0,
                         float clamp = 0.5f);

    // The frame's animation step, run by the AnimationSystem service.
    void evaluate(float dt);
    // Runs states and poses the bones without the two passes (tools and previews).
    void sampleOnly(float dt);

    struct Runtime;  // per-animator state, in animator.cpp

private:
    void bind();
    void runPasses();
    int parameterIndex(int32_t id, std::string_view name, ParameterType type) const;
    void setValue(int32_t id, std::string_view name, ParameterType type, float value);
    float getValue(int32_t id, std::string_view name, ParameterType type) const;

    AssetRef<AnimatorController> ctrl;
    AssetRef<Skeleton> skel;
    std::unique_ptr<Runtime> rt;
    Vec3 rootDeltaPos{0};
    Quat rootDeltaRot = identity();
    int32_t liveSlot = -1;
    friend class AnimationSystem;
};

}  // namespace iw
