/*
 * Looks up component types, fields and methods by name, and classifies the arguments of calls by
 * name. Lookups return null for an unknown name; otherwise the pointer refers to a TypeInfo or
 * into its lists, so these must stay alive and unchanged while it is used.
 */
#include "engine/core/reflection.h"

#include "engine/core/assert.h"

namespace iw {

const char* argKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    }
    return "?";
}

ArgKind argKindOf(const Arg& arg) {
    // The order must match the alternatives of Arg: index 3 is float.
    constexpr ArgKind kinds[] = {ArgKind::None, ArgKind::Bool, ArgKind::Int, ArgKind::Float,
                                 ArgKind::String};
    return kinds[arg.index()];
}

bool argFits(ArgKind wanted, ArgKind given) {
    return wanted == given || (wanted == ArgKind::Float && given == ArgKind::Int);
}

const MethodInfo* TypeInfo::findMethod(std::string_view method) const {
    for (const auto& m : methods)
        if (m.name == method) return &m;
    return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

void TypeRegistry::add(const TypeInfo& info) {
    // emplace keeps an existing entry, so adding the same TypeInfo again does nothing, while a
    // different one under that name trips the assert.
    auto [it, fresh] = byName.emplace(info.name, &info);
    IW_ASSERT(fresh || it->second == &info, "two component types share one name");
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    // A hash map has no fixed order; a caller that needs one must sort.
    for (const auto& [name, info] : byName) out.push_back(info);
    return out;
}

}  // namespace iw
