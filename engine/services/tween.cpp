/*
 * Holds running rotations in a list; animate adds the frame's delta to each and recomputes its
 * pose from the stored start and elapsed time, not from the previous pose. With two tweens on one
 * object, the later-added one overwrites the other.
 */
#include "engine/services/tween.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace iw {

TweenId Tween::rotateBy(Transform& object, Vec3 localAxis, float degrees, float duration,
                        int loops) {
    Vec3 axis = normalizeSafe(localAxis);
    // Written as !(duration > 0) so that NaN is refused too.
    const char* problem = !(duration > 0)                ? "the duration must be above 0 s"
                          : axis == Vec3(0)              ? "the axis is zero"
                          : loops == 0 || loops < forever ? "the loops must be above 0, or forever"
                                                         : nullptr;
    if (problem) {
        world().log().error(
            str("Tween: refused the rotation of ", object.object().path(), ": ", problem));
        return 0;
    }
    // Pre-increment makes the first id 1, keeping 0 for refusals.
    Rotation r{++lastId, Ref<Transform>(object), object.localRotation(), axis, degrees,
               double(duration), loops};
    tweens.push_back(r);
    return r.id;
}

void Tween::kill(TweenId id) {
    std::erase_if(tweens, [id](const Rotation& r) { return r.id == id; });
}

void Tween::killAll(const Transform& object) {
    std::erase_if(tweens, [&](const Rotation& r) { return r.target.get() == &object; });
}

bool Tween::isPlaying(TweenId id) const {
    return std::any_of(tweens.begin(), tweens.end(), [id](const Rotation& r) {
        // A tween of a destroyed object stays listed until the next animate.
        return r.id == id && r.target;
    });
}

bool Tween::apply(Rotation& r) {
    double periods = r.elapsed / r.duration;
    // The slack counts a period ending a rounding error early as whole; the remainder can then dip
    // below zero, hence the max.
    double whole = std::floor(periods + kTimeSlack / r.duration);
    bool done = r.loops != forever && whole >= r.loops;
    // With duration 2, loops 3: elapsed 5 gives phase 0.5, elapsed 6 ends at 1.
    double phase = done ? 1.0 : std::max(0.0, periods - whole);
    r.target->setLocalRotation(r.start * angleAxis(float(r.degrees * phase), r.axis));
    return !done;
}

void Tween::animate() {
    double dt = world().time().delta;
    std::erase_if(tweens, [dt](Rotation& r) {
        // Must precede apply, which dereferences the target.
        if (!r.target) return true;
        r.elapsed += dt;
        return !apply(r);
    });
}

}  // namespace iw
