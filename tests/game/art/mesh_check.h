// Checks the tests make of generated meshes: closed (every edge met by exactly one edge the
// other way, corners compared by position), facing outward, with normals that agree with the
// corners' order.
#pragma once

#include "engine/render/mesh.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace art::test {

inline std::tuple<long, long, long> keyOf(iw::Vec3 p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// "" for a closed mesh, else the first edge without its partner.
inline std::string openEdge(const iw::Mesh& m) {
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            auto a = keyOf(m.vertices[size_t(m.triangles[t + size_t(e)])]);
            auto b = keyOf(m.vertices[size_t(m.triangles[t + size_t((e + 1) % 3)])]);
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != count) {
            auto [x, y, z] = edge.first;
            return "edge from (" + std::to_string(x * 1e-4) + ", " + std::to_string(y * 1e-4) + ", " +
                   std::to_string(z * 1e-4) + ")";
        }
    }
    return "";
}

// The enclosed volume, positive when the faces point outward (front faces clockwise seen from
// outside: outward normal cross(b - a, c - a)).
inline float signedVolume(const iw::Mesh& m) {
    double v = 0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        iw::Vec3 a = m.vertices[size_t(m.triangles[t])], b = m.vertices[size_t(m.triangles[t + 1])],
                 c = m.vertices[size_t(m.triangles[t + 2])];
        v += glm::dot(a, glm::cross(b, c));
    }
    return float(v / 6);
}

// Every corner's normal points the way its triangle faces.
inline bool normalsAgree(const iw::Mesh& m) {
    if (m.normals.size() != m.vertices.size()) return false;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        iw::Vec3 a = m.vertices[size_t(m.triangles[t])], b = m.vertices[size_t(m.triangles[t + 1])],
                 c = m.vertices[size_t(m.triangles[t + 2])];
        iw::Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        for (int k = 0; k < 3; ++k)
            if (glm::dot(n, m.normals[size_t(m.triangles[t + size_t(k)])]) < 0.99f) return false;
    }
    return true;
}

}  // namespace art::test
