// The animation service: every live animator takes its frame step at the world's animate
// point, after the scheduled calls and timed sequences, before onLateUpdate.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/service.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace iw {

class Animator;
class TypeRegistry;

class AnimationSystem : public Service {
public:
    void animate() override;
    size_t liveCount() const { return live.size(); }

private:
    friend class Animator;
    void join(Animator& a, int32_t& slot);
    void leave(int32_t& slot);
    std::vector<Animator*> live;
    std::vector<int32_t*> slots;
    std::vector<Animator*> walking;
    std::vector<AnchorPtr> anchors;
};

AnimationSystem& animationOf(const Animator& a);
void registerAnimTypes(TypeRegistry& types);

}  // namespace iw
