#pragma once
// Room art/: what the world, the battle screens and the menu draw people and props with.
// The static art kit of every 3D view. The shared half: asset folders, the
// model cache, flat materials, primitives, recoloured and tinted models,
// merged figures and cut arcs. The character half: the look table, skins laid
// over looks, and the character builder. Everything made here is cached for
// the life of the process; what a call returns is the caller's.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "platform/anim/animation.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/gfx3d/model.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

// A look: string-keyed, as in the look table (model, tex, keep, hide, ...).
using LookPtr = std::shared_ptr<const Json>;

// What character() builds.
struct Character {
  std::shared_ptr<Node3D> node;            // the model, or a wrapper of scale 1 for a floating look
  std::shared_ptr<AnimationPlayer> anim;   // null when the model has none
  LookPtr look;
  std::shared_ptr<Node3D> held;            // the hand slot holding something, or null
  std::shared_ptr<Node3D> drum;
};

class Art {
 public:
  Art() = delete;

  static constexpr std::string_view CHARS = "assets/chars/";
  static constexpr std::string_view TRAIL = "assets/trail/";
  static constexpr std::string_view PROPS = "assets/props/";
  static constexpr std::string_view NATURE = "assets/nature/";

  // Where a packaged path ("assets/...") is on disk: under the asset folder
  // the UI kit was given (Ui::set_asset_dir).
  static std::filesystem::path file(std::string_view packaged);

  // "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
  static std::optional<Color> parse_color(std::string_view hex);
  static Color color(std::string_view hex);  // white when unreadable
  static std::string hex(Color c, bool alpha = false);

  // ---- shared half -------------------------------------------------------
  // The model at a packaged path, loaded once. Null (logged once) when the
  // file is missing or broken.
  static ModelPtr scene(const std::string& path);
  // A new instance of scene(path); an empty node named after the file when
  // it can't be loaded.
  static std::shared_ptr<Node3D> instance(const std::string& path);

  static MaterialPtr flat(Color col, float emission = 0.0f, bool unshaded = false);
  static std::string mat_key(Color col, float emission, bool unshaded);

  static std::shared_ptr<MeshInstance> mesh(Node& parent, MeshPtr m, glm::vec3 pos, Color col,
                                            std::optional<glm::vec3> rot_deg = std::nullopt, float emission = 0.0f);
  static std::shared_ptr<MeshInstance> box(Node& parent, glm::vec3 size, glm::vec3 pos, Color col,
                                           std::optional<glm::vec3> rot_deg = std::nullopt);
  static std::shared_ptr<MeshInstance> prism(Node& parent, glm::vec3 size, glm::vec3 pos, Color col,
                                             std::optional<glm::vec3> rot_deg = std::nullopt);
  static std::shared_ptr<MeshInstance> cyl(Node& parent, float top, float bottom, float height, glm::vec3 pos,
                                           Color col, int sides = 20, float emission = 0.0f);
  static std::shared_ptr<MeshInstance> ball(Node& parent, float radius, glm::vec3 pos, Color col,
                                            glm::vec3 squash = glm::vec3(1.0f), float emission = 0.0f);
  static std::shared_ptr<MeshInstance> torus(Node& parent, float inner, float outer, glm::vec3 pos, Color col,
                                             std::optional<glm::vec3> rot_deg = std::nullopt);

  // A new instance of the model at `path`; surfaces whose material is named
  // in `colors` draw with flat(that colour).
  static std::shared_ptr<Node3D> prop(const std::string& path, const std::map<std::string, Color>& colors = {});
  // A new instance of assets/trail/<name>.glb; a plain material named in
  // `tints` with a colour text as its value is tinted; other values are ignored.
  static std::shared_ptr<Node3D> gear(const std::string& name, const Json& tints = Json::object());
  static MaterialPtr _tint_mat(const MaterialPtr& base, Color col);
  static std::shared_ptr<Node3D> weapon(const std::string& kind);

  // Every mesh node of a subtree: the node first when it is one, then its
  // children in order, depth first.
  static std::vector<MeshInstance*> meshes(Node& node);

  struct Group {
    MaterialPtr material;
    bool shadow = true;
    std::vector<std::pair<MeshPtr, glm::mat4>> parts;
  };
  using Groups = std::map<std::pair<const Material*, bool>, Group>;
  // Collects the mergeable primitive meshes under `node` (see art_kit.cpp).
  static void gather(Node& node, const glm::mat4& xf, Groups& groups, std::vector<Node*>& found,
                     const std::set<const Node*>& skip = {});
  // One triangle mesh of each mesh's first surface moved by its transform.
  static MeshPtr weld(const std::vector<std::pair<MeshPtr, glm::mat4>>& parts);
  // A new node with the merged form of what `build` makes; `build` runs once per key.
  static std::shared_ptr<Node3D> fused(const std::string& key, const std::function<std::shared_ptr<Node>()>& build);

  // The crescent of a melee cut, cached by colour and reach (one decimal).
  static std::shared_ptr<MeshInstance> slash(Color col, float reach = 1.7f);
  static std::string slash_key(Color col, float reach);

  // ---- character half ----------------------------------------------------
  struct LookRow {
    std::string id;
    LookPtr look;
  };
  static const std::vector<LookRow>& LOOKS();
  // The row itself (shared) without a skin record, else a merged copy;
  // null for an id without a row.
  static LookPtr look_of(std::string_view def_id, std::string_view skin = "");
  static Character character(std::string_view def_id, std::string_view skin = "");
  static std::shared_ptr<Node3D> falcon();

  // How full the caches are (tests and tools).
  struct CacheSizes {
    size_t scenes, mats, tinted, fused, slashes, skins, bodies, looped;
  };
  static CacheSizes cache_sizes();

  // Private steps of the builder, open for the tools that export models.
  static MaterialPtr _skin_mat(const MaterialPtr& base, const std::string& tex_name);
  static std::shared_ptr<BoneAttachment> _attach(Skeleton& skel, const std::string& bone,
                                                 const std::shared_ptr<Node3D>& piece, const glm::mat4& place);
  static void _join_body(Skeleton& skel, const std::string& model);
  static std::shared_ptr<Node3D> _turban(Color col, Color band);
  static std::shared_ptr<Node3D> _helmet(Color col, Color band);
  static std::shared_ptr<Node> _falcon_parts();
};

}  // namespace qv
