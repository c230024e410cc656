// Writes the figures' skeletons and clip sets (game/art/figure_animation.h) as JSON under
// assets/anim/: make_anim ASSETS_FOLDER. The controllers beside them are written by hand.
#include "game/art/figure_animation.h"
#include "game/runner/runner_animation.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::ordered_json;

// Rounds in double, so that the JSON holds short decimals rather than a float's long tail: at
// scale 1e4, 0.123456 becomes 1234.56, then 1235, and is written as 0.1235.
double rounded(float v, double scale) { return std::round(double(v) * scale) / scale; }

ordered_json vec(iw::Vec3 v) { return {rounded(v.x, 1e4), rounded(v.y, 1e4), rounded(v.z, 1e4)}; }
ordered_json quat(iw::Quat q) {
    q = glm::normalize(q);
    // q and -q are the same rotation, so the sign with w at or above zero is chosen and a rotation
    // has one written form: w -0.5 becomes 0.5, with x, y and z negated too.
    if (q.w < 0) q = -q;
    return {rounded(q.x, 1e5), rounded(q.y, 1e5), rounded(q.z, 1e5), rounded(q.w, 1e5)};
}

// Writes a track as two parallel arrays, where values[i] belongs to times[i]. `write` turns one
// value into JSON (vec or quat here). The times set the count, so `k.values` must be at least as
// long.
template <class V, class F>
ordered_json keys(const iw::Keys<V>& k, F&& write) {
    ordered_json times = ordered_json::array(), values = ordered_json::array();
    for (size_t i = 0; i < k.times.size(); ++i) {
        times.push_back(rounded(k.times[i], 1e4));
        values.push_back(write(k.values[i]));
    }
    return {{"times", times}, {"values", values}};
}

ordered_json skeletonJson(const iw::Skeleton& s) {
    ordered_json bones = ordered_json::array();
    for (size_t i = 0; i < s.bones.size(); ++i) {
        const auto& b = s.bones[i];
        ordered_json j = {{"name", b.name}};
        // A root bone has a negative parent index and gets no "parent" key. Others name their
        // parent, so the file doesn't depend on bone indices.
        if (b.parent >= 0) j["parent"] = s.bones[size_t(b.parent)].name;
        // `human` maps a human bone to a skeleton index, so finding this bone's role means
        // searching it backwards. A bone that no entry points to gets no "human" key.
        for (size_t h = 0; h < s.human.size(); ++h)
            if (s.human[h] == int(i)) j["human"] = std::string(iw::humanBoneName(iw::HumanBone(h)));
        j["position"] = vec(b.restPosition);
        j["rotation"] = quat(b.restRotation);
        bones.push_back(j);
    }
    return {{"bones", bones}};
}

ordered_json clipsJson(const iw::ClipSet& set) {
    ordered_json clips = ordered_json::array();
    for (const auto& c : set.clips) {
        ordered_json j = {{"name", c->name}, {"length", rounded(c->length, 1e4)}, {"loop", c->loop}};
        ordered_json tracks = ordered_json::array();
        for (const auto& t : c->tracks) {
            ordered_json tj = {{"bone", t.bone}};
            // A channel without keys is left out of the file rather than written as empty arrays.
            if (!t.rotation.empty()) tj["rotation"] = keys(t.rotation, quat);
            if (!t.position.empty()) tj["position"] = keys(t.position, vec);
            tracks.push_back(tj);
        }
        j["tracks"] = tracks;
        if (!c->rootPosition.empty() || !c->rootRotation.empty()) {
            ordered_json root = ordered_json::object();
            if (!c->rootPosition.empty()) root["position"] = keys(c->rootPosition, vec);
            if (!c->rootRotation.empty()) root["rotation"] = keys(c->rootRotation, quat);
            j["root"] = root;
        }
        if (!c->events.empty()) {
            ordered_json events = ordered_json::array();
            for (const auto& e : c->events) {
                ordered_json ej = {{"time", rounded(e.time, 1e4)}, {"function", e.function}};
                // Only a string argument is written; an event holding anything else in its
                // argument keeps just its time and function.
                if (auto* s = std::get_if<std::string>(&e.argument)) ej["argument"] = *s;
                events.push_back(ej);
            }
            j["events"] = events;
        }
        clips.push_back(j);
    }
    return {{"clips", clips}};
}

// One line per bone or clip track keeps the files short enough to read and diff.
bool save(const std::filesystem::path& file, const ordered_json& doc, const char* listKey) {
    // Opening a file for writing doesn't create its folders, so they have to exist first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "{\"" << listKey << "\": [\n";
    // `listKey` must be a key of `doc`, because a const lookup can't add a missing one.
    const auto& list = doc[listKey];
    for (size_t i = 0; i < list.size(); ++i) out << "  " << list[i].dump() << (i + 1 < list.size() ? ",\n" : "\n");
    out << "]}\n";
    // A stream stays failed after its first error, so this one check also covers a file that could
    // not be opened.
    if (!out) std::fprintf(stderr, "make_anim: cannot write %s\n", file.string().c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_anim ASSETS_FOLDER\n");
        return 2;
    }
    std::filesystem::path anim = std::filesystem::path(argv[1]) / "anim";
    // The chain stops at the first file that fails: later ones are not written, and those already
    // saved stay on disk.
    bool ok = save(anim / "skeletons/soldier.json", skeletonJson(art::soldierSkeleton()), "bones") &&
              save(anim / "skeletons/robot.json", skeletonJson(art::robotSkeleton()), "bones") &&
              save(anim / "clips/soldier.json", clipsJson(art::soldierClips()), "clips") &&
              save(anim / "clips/robot.json", clipsJson(art::robotClips()), "clips") &&
              save(anim / "clips/runner.json", clipsJson(runner::runnerClips()), "clips");
    return ok ? 0 : 1;
}
