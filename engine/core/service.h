// An engine part the world owns and calls at its points of the frame (see world.h): physics,
// input, animation, scene loading, audio, drawing. A service overrides the phases it needs.
#pragma once

namespace iw {

class World;
class Scene;

class Service {
public:
    virtual ~Service() = default;
    virtual void simulate(float step) {}  // after every onPhysicsStep of one physics step
    virtual void readInput() {}
    virtual void animate() {}
    virtual void endFrame() {}
    virtual void draw() {}
    // The current scene is about to be destroyed and replaced.
    virtual void sceneUnloading(Scene&) {}

    World& world() const { return *owner; }

protected:
    friend class World;
    virtual void attached() {}

private:
    void attachTo(World& w) {
        owner = &w;
        attached();
    }
    World* owner = nullptr;
};

}  // namespace iw
