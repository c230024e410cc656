// Reflection: each component type (and each plain record it holds) describes its fields and its
// methods callable by name once, in a static describe(). Scene files, cloning, calls by name and
// tools all work from that one description.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace iw {

class Component;
class SceneObject;
class Transform;
struct TypeInfo;

// The argument of a call by name, as a UI button or a scheduled call gives it.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

// Enums name their values for scene files: specialise EnumNames<E> with a `names` array
// whose order matches the values 0, 1, 2, ...
template <class E>
struct EnumNames;

struct EnumInfo {
    std::span<const char* const> names;
};

// A handle to a shared asset loaded by path (a data table, a clip, a mesh).
class AssetRefBase {
public:
    virtual ~AssetRefBase() = default;
    std::string path;
    virtual const char* assetKind() const = 0;
    virtual void setShared(std::shared_ptr<void> p) = 0;
    virtual std::shared_ptr<void> shared() const = 0;
};

template <class T>
class AssetRef : public AssetRefBase {
public:
    const char* assetKind() const override { return T::assetKind(); }
    void setShared(std::shared_ptr<void> p) override { asset = std::static_pointer_cast<T>(p); }
    std::shared_ptr<void> shared() const override { return asset; }
    T* get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
    std::shared_ptr<T> asset;
};

// What a reference field may point at.
struct RefTarget {
    enum class Kind { Object, Transform, Component } kind;
    const TypeInfo* type = nullptr;  // the component type, for Kind::Component
};

class ListAccess;
struct RecordInfo;

// Visits one field's value; scene files implement it to read or write JSON.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void visit(bool& v) = 0;
    virtual void visit(int& v) = 0;
    virtual void visit(float& v) = 0;
    virtual void visit(std::string& v) = 0;
    virtual void visit(Vec2& v) = 0;
    virtual void visit(Vec3& v) = 0;
    virtual void visit(Vec4& v) = 0;
    virtual void visit(Quat& v) = 0;
    virtual void visit(Color& v) = 0;
    virtual void visitEnum(int& v, const EnumInfo& info) = 0;
    virtual void visitRef(RefBase& ref, const RefTarget& target) = 0;
    virtual void visitAsset(AssetRefBase& asset) = 0;
    virtual void visitList(ListAccess& list) = 0;
    virtual void visitRecord(void* record, const RecordInfo& info) = 0;
};

class ListAccess {
public:
    virtual ~ListAccess() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual void visitElement(size_t i, FieldVisitor& v) = 0;
};

// Maps references inside a cloned subtree to their copies; references outside stay.
class RefRemap {
public:
    std::unordered_map<Anchor*, AnchorPtr> map;
    void remap(RefBase& ref) const {
        if (!ref.anchor()) return;
        auto it = map.find(ref.anchor().get());
        if (it != map.end()) ref.setAnchor(it->second);
    }
};

// A field of a component (the owner pointer is its Component*) or of a record (the record).
struct FieldInfo {
    std::string name;
    std::function<void(void* owner, FieldVisitor& v)> visit;
    std::function<void(void* dst, const void* src, const RefRemap& remap)> copy;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

// What a method callable by name takes; an int reaches a float parameter as its value.
enum class ArgKind { None, Bool, Int, Float, String };

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const Arg&)> call;
    ArgKind argument = ArgKind::None;
};

const char* argKindName(ArgKind kind);  // "no argument", "a bool", ...
// The argument an Arg holds.
ArgKind argKindOf(const Arg& arg);
// Whether a method taking `wanted` receives `given` as it is (an int widens to a float).
bool argFits(ArgKind wanted, ArgKind given);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class E>
struct IsRef<Ref<E>> : std::true_type {};
template <class T>
concept Record = requires { T::describeRecord; };
template <class T>
concept AssetHandle = std::is_base_of_v<AssetRefBase, T>;

template <class T>
const RecordInfo& recordInfo();
template <class T>
RefTarget refTarget();

template <class M>
void visitValue(M& value, FieldVisitor& v);

template <class E>
class VectorAccess : public ListAccess {
public:
    explicit VectorAccess(std::vector<E>& v) : items(v) {}
    size_t size() const override { return items.size(); }
    void resize(size_t n) override { items.resize(n); }
    void visitElement(size_t i, FieldVisitor& v) override { visitValue(items[i], v); }

private:
    std::vector<E>& items;
};

template <class M>
void visitValue(M& value, FieldVisitor& v) {
    if constexpr (std::is_enum_v<M>) {
        int raw = int(value);
        v.visitEnum(raw, EnumInfo{EnumNames<M>::names});
        value = M(raw);
    } else if constexpr (IsVector<M>::value) {
        VectorAccess access(value);
        v.visitList(access);
    } else if constexpr (IsRef<M>::value) {
        v.visitRef(value, refTarget<M>());
    } else if constexpr (AssetHandle<M>) {
        v.visitAsset(value);
    } else if constexpr (Record<M>) {
        v.visitRecord(&value, recordInfo<M>());
    } else {
        v.visit(value);
    }
}

template <class M>
void copyValue(M& dst, const M& src, const RefRemap& remap) {
    if constexpr (IsVector<M>::value) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) copyValue(dst[i], src[i], remap);
    } else if constexpr (IsRef<M>::value) {
        dst = src;
        remap.remap(dst);
    } else if constexpr (Record<M>) {
        for (const auto& f : recordInfo<M>().fields) f.copy(&dst, &src, remap);
    } else {
        dst = src;
    }
}

// Base is what the owner pointer really points at: Component for components, the record
// itself for records; Owner is the class that declares the member.
template <class Base, class Owner, class M>
FieldInfo makeField(std::string name, M Owner::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.visit = [member](void* owner, FieldVisitor& v) {
        visitValue(static_cast<Owner*>(static_cast<Base*>(owner))->*member, v);
    };
    f.copy = [member](void* dst, const void* src, const RefRemap& remap) {
        copyValue(static_cast<Owner*>(static_cast<Base*>(dst))->*member,
                  static_cast<const Owner*>(static_cast<const Base*>(src))->*member, remap);
    };
    return f;
}

}  // namespace detail

// Collects a plain record's fields: `static void describeRecord(RecordBuilder<T>& r)`.
template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info(info) {}
    template <class M>
    RecordBuilder& field(std::string name, M T::*member) {
        info.fields.push_back(detail::makeField<T, T>(std::move(name), member));
        return *this;
    }

private:
    RecordInfo& info;
};

template <class T>
const RecordInfo& detail::recordInfo() {
    static const RecordInfo info = [] {
        RecordInfo r;
        RecordBuilder<T> b(r);
        T::describeRecord(b);
        return r;
    }();
    return info;
}

}  // namespace iw

namespace iw {

enum HookBits : unsigned {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookPhysicsStep = 1u << 2,
    kHookRootMotion = 1u << 3,  // the animation passes look these up, not the frame lists
    kHookIK = 1u << 4,
};

// Everything the engine knows of a component type: how to make one, its fields, its methods
// callable by name, its start order and which per-frame hooks it pays for.
struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    int startOrder = 0;  // lower starts first
    unsigned hooks = 0;
    // True for components of this type or of a type derived from it.
    std::function<bool(const Component&)> isInstance;
    // Checks the component's bindings by name (calls, targets) once its scene has loaded;
    // returns what is wrong, or "" when every binding reaches something.
    std::function<std::string(const Component&)> checkBindings;

    const MethodInfo* findMethod(std::string_view method) const;
    const FieldInfo* findField(std::string_view field) const;

    template <class T>
    static const TypeInfo& of();
};

// Collects a component type's description: `static void describe(TypeBuilder& t)`.
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    template <class Owner, class M>
    TypeBuilder& field(std::string name, M Owner::*member) {
        info.fields.push_back(detail::makeField<Component, Owner>(std::move(name), member));
        return *this;
    }

    template <class Owner>
    TypeBuilder& method(std::string name, void (Owner::*fn)()) {
        return add(std::move(name), [fn](Component& c, const Arg&) { (cast<Owner>(c).*fn)(); },
                   ArgKind::None);
    }
    template <class Owner, class A>
    TypeBuilder& method(std::string name, void (Owner::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        return add(
            std::move(name),
            [fn](Component& c, const Arg& arg) { (cast<Owner>(c).*fn)(argAs<V>(arg)); },
            kindOf<V>());
    }

    template <class Owner>
    TypeBuilder& checkBindings(std::string (Owner::*fn)() const) {
        info.checkBindings = [fn](const Component& c) {
            return (static_cast<const Owner&>(c).*fn)();
        };
        return *this;
    }

    TypeBuilder& startOrder(int order) {
        info.startOrder = order;
        return *this;
    }

    // A missing or mismatched argument gives the parameter's default value.
    template <class V>
    static V argAs(const Arg& arg) {
        if (auto* v = std::get_if<V>(&arg)) return *v;
        if constexpr (std::is_same_v<V, float>) {
            if (auto* i = std::get_if<int>(&arg)) return float(*i);
        }
        return V{};
    }

private:
    template <class Owner>
    static Owner& cast(Component& c) {
        return static_cast<Owner&>(c);
    }
    TypeBuilder& add(std::string name, std::function<void(Component&, const Arg&)> call,
                     ArgKind argument) {
        info.methods.push_back({std::move(name), std::move(call), argument});
        return *this;
    }
    template <class V>
    static constexpr ArgKind kindOf() {
        if constexpr (std::is_same_v<V, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<V, int>) return ArgKind::Int;
        else if constexpr (std::is_same_v<V, float>) return ArgKind::Float;
        else {
            static_assert(std::is_same_v<V, std::string>,
                          "a method callable by name takes a bool, int, float or string");
            return ArgKind::String;
        }
    }

    TypeInfo& info;
};

template <class T>
const TypeInfo& TypeInfo::of() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = T::typeName;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            t.create = [] { return std::unique_ptr<Component>(new T()); };
        }
        t.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        TypeBuilder b(t);
        T::describe(b);
        using Base = Component;
        if (!std::is_same_v<decltype(&T::onUpdate), void (Base::*)()>) t.hooks |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::onLateUpdate), void (Base::*)()>) t.hooks |= kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::onPhysicsStep), void (Base::*)()>) t.hooks |= kHookPhysicsStep;
        if (!std::is_same_v<decltype(&T::onRootMotionPass), void (Base::*)()>) t.hooks |= kHookRootMotion;
        if (!std::is_same_v<decltype(&T::onIKPass), void (Base::*)(int)>) t.hooks |= kHookIK;
        return t;
    }();
    return info;
}

// Component types by name, for scene files; filled once by the app and by test fixtures.
class TypeRegistry {
public:
    template <class T>
    void add() {
        add(TypeInfo::of<T>());
    }
    void add(const TypeInfo& info);
    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::unordered_map<std::string, const TypeInfo*> byName;
};

namespace detail {
template <class R>
RefTarget refTarget() {
    using T = typename R::Target;
    if constexpr (std::is_same_v<T, SceneObject>) {
        return {RefTarget::Kind::Object, nullptr};
    } else if constexpr (std::is_same_v<T, Transform>) {
        return {RefTarget::Kind::Transform, nullptr};
    } else {
        return {RefTarget::Kind::Component, &TypeInfo::of<T>()};
    }
}
}  // namespace detail

}  // namespace iw
