// Keyframed animation: per bone, local rotations and positions over time; the motion of the
// whole figure (root motion); events that call a method by name as the playhead passes.
// Clips come in sets, one file per figure, and are shared by every animator that plays them.
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflection.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

template <class V>
struct Keys {
    std::vector<float> times;  // seconds, rising
    std::vector<V> values;
    bool empty() const { return times.empty(); }
    V sample(float t) const;   // linear between keys, held beyond the ends
};

struct BoneTrack {
    std::string bone;
    Keys<Quat> rotation;
    Keys<Vec3> position;
};

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string function;
    Arg argument;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds, above 0
    bool loop = true;
    std::vector<BoneTrack> tracks;
    // The figure's own motion in its starting frame: where it stands and which way it faces.
    Keys<Vec3> rootPosition;
    Keys<Quat> rootRotation;
    std::vector<AnimationEvent> events;  // sorted by time

    const BoneTrack* track(std::string_view bone) const;
};

struct ClipSet {
    static const char* assetKind() { return "AnimationClips"; }
    std::vector<std::shared_ptr<AnimationClip>> clips;
    const AnimationClip* find(std::string_view name) const;
};

template <class V>
V Keys<V>::sample(float t) const {
    if (times.empty()) return V{};
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    size_t hi = 1;
    while (times[hi] < t) ++hi;
    float span = times[hi] - times[hi - 1];
    float f = span > 0 ? (t - times[hi - 1]) / span : 1.0f;
    if constexpr (std::is_same_v<V, Quat>) {
        Quat a = values[hi - 1], b = values[hi];
        if (glm::dot(a, b) < 0) b = -b;
        return glm::normalize(a * (1 - f) + b * f);
    } else {
        return values[hi - 1] + (values[hi] - values[hi - 1]) * f;
    }
}

}  // namespace iw
