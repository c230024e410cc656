/*
 * Builds the runner's clip set: the soldier's clips, with stroke events added to the two swim
 * clips, plus a climb and a balance made from sine curves. Each curve clip samples functions of
 * the cycle's phase, 0 to 1, into rotation keys, one bone at a time. The stroke and step events
 * carry the names of Runner's methods, so a rename has to be made in both places.
 */
#include "game/runner/runner_animation.h"

#include "engine/anim/skeleton.h"
#include "game/art/figure_animation.h"

#include <cmath>
#include <functional>

namespace runner {
namespace {

using iw::Vec3;

constexpr float kTau = 6.2831853f;

// A looping clip of `length` seconds whose bones follow curves of the cycle's phase.
struct CurveClip {
    std::shared_ptr<iw::AnimationClip> clip = std::make_shared<iw::AnimationClip>();
    CurveClip(const char* name, float length) {
        clip->name = name;
        clip->length = length;
    }
    // Samples f at n + 1 evenly spaced phases, both ends included, so n must be at least 1. f has
    // to give the same pose at 0 and 1, or the loop jumps at its seam. With n = 16, Balance's 1.6
    // seconds get a key every 0.1 seconds.
    CurveClip& rot(const char* bone, const std::function<Vec3(float)>& f, int n = 16) {
        iw::BoneTrack track{bone, {}, {}};
        for (int i = 0; i <= n; ++i) {
            const float p = float(i) / float(n);
            track.rotation.times.push_back(clip->length * p);
            track.rotation.values.push_back(iw::fromEuler(f(p)));
        }
        clip->tracks.push_back(std::move(track));
        return *this;
    }
};

float wave(float phase) { return std::sin(kTau * phase); }

// Hand over hand up a ladder: each arm reaches high while the opposite knee lifts.
std::shared_ptr<iw::AnimationClip> climbClip() {
    CurveClip c("Climb", 1.0f);
    // At a quarter of the cycle the wave is 1: the left upper arm is at -175 and the right at
    // -125, while the right thigh is at -75 and the left at -15. Half a cycle later the sides
    // swap.
    c.rot("RightUpperArm", [](float p) { return Vec3(-150 + 25 * wave(p), 0, 8); })
        .rot("LeftUpperArm", [](float p) { return Vec3(-150 - 25 * wave(p), 0, -8); })
        .rot("RightLowerArm", [](float p) { return Vec3(-30 - 20 * wave(p), 0, 0); })
        .rot("LeftLowerArm", [](float p) { return Vec3(-30 + 20 * wave(p), 0, 0); })
        .rot("RightUpperLeg", [](float p) { return Vec3(-45 - 30 * wave(p), 0, 0); })
        .rot("LeftUpperLeg", [](float p) { return Vec3(-45 + 30 * wave(p), 0, 0); })
        .rot("RightLowerLeg", [](float p) { return Vec3(70 + 30 * wave(p), 0, 0); })
        .rot("LeftLowerLeg", [](float p) { return Vec3(70 - 30 * wave(p), 0, 0); })
        .rot("Spine", [](float) { return Vec3(8, 0, 0); })
        .rot("Head", [](float) { return Vec3(-20, 0, 0); });
    return c.clip;
}

// Slow steps along a beam with the arms held out and the body swaying over the feet.
std::shared_ptr<iw::AnimationClip> balanceClip() {
    CurveClip c("Balance", 1.6f);
    c.rot("RightUpperArm", [](float p) { return Vec3(0, 0, 80 + 10 * wave(p)); })
        .rot("LeftUpperArm", [](float p) { return Vec3(0, 0, -80 + 10 * wave(p)); })
        .rot("RightUpperLeg", [](float p) { return Vec3(-14 * wave(p) - 4, 0, 0); })
        .rot("LeftUpperLeg", [](float p) { return Vec3(14 * wave(p) - 4, 0, 0); })
        .rot("RightLowerLeg", [](float p) { return Vec3(8 + 18 * std::max(0.0f, -wave(p + 0.25f)), 0, 0); })
        .rot("LeftLowerLeg", [](float p) { return Vec3(8 + 18 * std::max(0.0f, wave(p + 0.25f)), 0, 0); })
        .rot("Spine", [](float p) { return Vec3(4, 0, 6 * wave(p)); });
    // Each step falls where the other leg's knee is most bent: the left at phase 0, the right at
    // 0.5, which is 0.8 of 1.6 seconds. A new clip length needs this time changed too.
    c.clip->events = {{0, "FootStep", std::string("Right")}, {0.8f, "FootStep", std::string("Left")}};
    return c.clip;
}

}  // namespace

iw::ClipSet runnerClips() {
    iw::ClipSet set = art::soldierClips();
    for (auto& clip : set.clips) {
        // The events fall at 0, 1/4, 1/2 and 3/4 of the clip; one at its very end would double the
        // stroke that starts the next cycle.
        if (clip->name != "SwimIdle" && clip->name != "SwimForward") continue;
        for (int i = 0; i < kStrokesPerSwimCycle; ++i)
            clip->events.push_back({clip->length * float(i) / kStrokesPerSwimCycle, "SwimStroke", {}});
    }
    set.clips.push_back(climbClip());
    set.clips.push_back(balanceClip());
    return set;
}

}  // namespace runner
