// A body that moves in the XY plane only, for the one projectile kind that flies that way:
// each physics step its velocity gains the world's 2D gravity times gravityScale, and its
// object moves by velocity * step in x and y. It neither collides nor turns.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {

class Body2D : public Component {
public:
    static constexpr const char* typeName = "Body2D";
    static void describe(TypeBuilder& t);

    Vec2 velocity{0};        // metres per second
    float gravityScale = 1;  // times the world's 2D gravity

    void onPhysicsStep() override;
};

}  // namespace iw
