// Handles to scene objects and components that read as empty once their target is destroyed.
// Game code keeps these across frames, never raw pointers.
#pragma once

#include <memory>
#include <type_traits>

namespace iw {

class SceneObject;
class Component;

// Shared between a target and every handle to it; the target clears it when destroyed.
struct Anchor {
    SceneObject* object = nullptr;
    Component* component = nullptr;
};
using AnchorPtr = std::shared_ptr<Anchor>;

// What reflection and scene files see of any handle, whatever its target type.
class RefBase {
public:
    const AnchorPtr& anchor() const { return target; }
    void setAnchor(AnchorPtr a) { target = std::move(a); }
    void reset() { target.reset(); }
    bool empty() const { return !target || (!target->object && !target->component); }

protected:
    AnchorPtr target;
};

template <class T>
class Ref : public RefBase {
public:
    using Target = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* t) {
        if (t) target = t->anchor();
    }
    Ref(T& t) : Ref(&t) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!target) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(target->component);
        } else {
            return target->object;
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
};

}  // namespace iw
