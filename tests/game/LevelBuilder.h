#pragma once
// Small level templates for tests, written as data and built through the same loader the
// game uses. Grounds and groups sit at the map's origin so their frames agree along x.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/resources/Template.h"
#include "game/play/XMap.h"

namespace gametest {

using nlohmann::json;

struct PieceSpec {
    std::vector<glm::vec3> path;  // in the group's frame
    float totalTime = 2.0f;
    float width = 1.0f;
};

inline json Piece(const std::string& name, const PieceSpec& spec) {
    json path = json::array();
    for (auto& p : spec.path) path.push_back({p.x, p.y, p.z});
    return {{"name", name},
            {"scale", {spec.width, 1, 1}},
            {"components",
             {{{"type", "XItemUp"}, {"m_paths", path}, {"m_totalTime", spec.totalTime}},
              {{"type", "BoxCollider"}},
              {{"type", "MeshRenderer"}}}}};
}

inline json Group(const std::string& name, const std::string& groundId, std::vector<json> pieces) {
    return {{"name", name},
            {"components", {{{"type", "XItemGroup"}, {"m_ground", {{"ref", groundId}}}}}},
            {"children", pieces}};
}

// A box of the given width whose top is at y = top.
inline json Ground(const std::string& id, float x, float width, float top = 0.0f) {
    return {{"name", id},
            {"id", id},
            {"position", {x, top - 0.5f, 0}},
            {"scale", {width, 1, 1}},
            {"components",
             {{{"type", "XGround"}}, {{"type", "BoxCollider"}}, {{"type", "MeshRenderer"}}}}};
}

inline json Obstacle(const std::string& name, float x, float y, float width) {
    return {{"name", name},
            {"position", {x, y, 0}},
            {"scale", {width, 1, 1}},
            {"components",
             {{{"type", "XItemObstacle"}}, {{"type", "BoxCollider"}}, {{"type", "MeshRenderer"}}}}};
}

inline json Map(std::vector<json> children) {
    return {{"name", "Map"}, {"components", {{{"type", "XMap"}}}}, {"children", children}};
}

inline XMap& Build(const json& map) {
    auto tmpl = engine::Template::Parse(map.dump(), "test-level.json");
    return *engine::Instantiate(*tmpl).GetComponent<XMap>();
}

}  // namespace gametest
