// Value tweening: rotations of objects that play over a duration with linear easing, repeated
// from their start, in scaled game time (a paused game holds them). Tweens advance when the
// world animates, after every onUpdate, and end by themselves when their object is destroyed.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/service.h"

#include <cstdint>
#include <vector>

namespace iw {

class Transform;

using TweenId = std::uint32_t;  // 0 is no tween

class Tween : public Service {
public:
    static constexpr int forever = -1;

    // Turns the object's local rotation from what it is now by `degrees` about its own
    // `localAxis` over `duration` seconds; each of `loops` repetitions starts again from that
    // rotation, so 360 degrees gives a steady spin. A finite tween stays at its end. A duration
    // that is not above 0 or a zero axis is refused with an error line (and gives 0).
    TweenId rotateBy(Transform& object, Vec3 localAxis, float degrees, float duration,
                     int loops = forever);

    void kill(TweenId id);
    void killAll(const Transform& object);
    bool isPlaying(TweenId id) const;
    size_t count() const { return tweens.size(); }

    void animate() override;

private:
    struct Rotation {
        TweenId id;
        Ref<Transform> target;
        Quat start;
        Vec3 axis;
        float degrees;
        double duration;
        int loops;
        double elapsed = 0;
    };

    // Places the tween at its elapsed time; true while it has time left.
    static bool apply(Rotation& r);

    std::vector<Rotation> tweens;
    TweenId lastId = 0;
};

}  // namespace iw
