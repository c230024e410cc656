/*
 * Looks up parts of a controller asset by linear search and copies behaviour prototypes.
 * Parameters and states match by hash alone; tracks, clips and behaviour types match by their
 * text. The first match wins, and a miss gives -1 or null.
 */
#include "engine/anim/animator_controller.h"

namespace iw {

int32_t animatorHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned, so a non-ASCII name hashes the same whether plain char is signed
    // or not.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    // 0 is kept for "no state".
    return h == 0 ? 1 : int32_t(h);
}

int LayerDef::findState(std::string_view name) const { return findState(animatorHash(name)); }

int LayerDef::findState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return int(i);
    return -1;
}

int AnimatorController::findParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return int(i);
    return -1;
}

const BoneTrack* AnimationClip::track(std::string_view bone) const {
    for (const auto& t : tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

const AnimationClip* ClipSet::find(std::string_view name) const {
    for (const auto& c : clips)
        if (c->name == name) return c.get();
    return nullptr;
}

const StateBehaviourTypes::Type* StateBehaviourTypes::find(std::string_view name) const {
    for (const auto& t : types)
        if (t.name == name) return &t;
    return nullptr;
}

std::unique_ptr<StateBehaviour> copyBehaviour(const StateBehaviourTypes::Type& type,
                                              StateBehaviour& prototype) {
    std::unique_ptr<StateBehaviour> copy = type.create();
    RefRemap none;
    // Just the fields the type lists are copied; anything else keeps what create() gave it.
    for (const auto& f : type.fields->fields) f.copy(type.fieldsOf(*copy), type.fieldsOf(prototype), none);
    return copy;
}

}  // namespace iw
