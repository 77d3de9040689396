// The gem mine's centrepiece: "mine", "geode" or "vault", from the art kit's
// primitives and shared flat materials, drawing from the caller's generator.
#include <cmath>

#include "core/qmath.hpp"
#include "view/art/art.hpp"
#include "view/art/mine_art.hpp"

namespace qv {

// Builds the centrepiece as a node tree of boxes, cylinders, balls and loaded props, and returns
// it with a list of its crystal meshes. One Maker serves one build: it holds the caller's
// generator and the growing record, and one of its three style methods fills the root through the
// shared crystal and rock helpers. The shape depends on the order in which random numbers are
// drawn, so the same generator state gives the same layout, and an added, removed or moved draw
// changes what follows it. Distances are in scene units with y up, and helper angles are in
// degrees.
const MineArt::Recolor MineArt::ROCK = {{"dirt", Color::rgb(0x8A7A72)}, {"grass", Color::rgb(0xA89888)}, {"_defaultMat", Color::rgb(0x8A7A72)}};
// Both maps are filled during program start, so build must not be called from another source
// file's static initialiser, where they may still be unconstructed.
const MineArt::Recolor MineArt::ROCK_DARK = {{"dirt", Color::rgb(0x6E605A)}, {"grass", Color::rgb(0x8A7A72)}, {"_defaultMat", Color::rgb(0x6E605A)}};

namespace {


struct Maker {
  // Borrowed, and advanced by every U call: 34 draws for the mine, 61 for the geode and 33 for the
  // vault. Whatever the caller draws afterwards depends on that count.
  Rng& rng;
  MineArt::Record rec;

  float U() { return float(rng.randf()); }
  float U(float a, float b) { return float(rng.randf_range(a, b)); }

  // The holder's origin is the crystal's foot, so a tilt swings the tip while the foot stays at
  // pos. The shaft fills the lower 0.7 of h and the tip the rest: with h = 2 they meet at 1.4,
  // both with radius r there. Change the two fractions and the two centre heights together or a
  // gap opens.
  void crystal(Node& parent, glm::vec3 pos, float h, float r, glm::vec3 tilt, Color col = MineArt::GEM) {
    auto holder = std::make_shared<Node3D>("Crystal");
    holder->position = pos;
    holder->set_euler(glm::radians(tilt));
    parent.add_child(holder);
    auto shaft = Art::cyl(*holder, r, 0.82f * r, 0.7f * h, {0, 0.35f * h, 0}, col, 6, 0.6f);
    // The main gem colour has its own light partner; other colours get a tip lightened by 0.3.
    Color tipc = col == MineArt::GEM ? MineArt::GEM_LIGHT : col.lightened(0.3f);
    auto tip = Art::cyl(*holder, 0.0f, r, 0.3f * h, {0, 0.85f * h, 0}, tipc, 6, 0.6f);
    shaft->cast_shadow = false;
    tip->cast_shadow = false;
    // Two entries per crystal, shaft then tip, so the mine lists 22 meshes, the geode 30 and the
    // vault 26. The tree shares ownership of them.
    rec.crystals.push_back(shaft);
    rec.crystals.push_back(tip);
  }
  void rock(Node& parent, const char* kind, glm::vec3 pos, glm::vec3 scale, float yaw,
            const MineArt::Recolor& map = MineArt::ROCK) {
    auto n = Art::prop(std::string(Art::NATURE) + "rock_" + kind + ".glb", map);
    n->position = pos;
    n->scale = scale;
    n->rotate_y(glm::radians(yaw));
    parent.add_child(n);
  }

  // The entrance faces +z, with the rocks behind it and the track running out in front.
  void mine(Node& root) {
    rock(root, "largeC", {0, 0, -1.0f}, {4.8f, 7.6f, 3.6f}, 0);
    rock(root, "largeA", {-1.5f, 0, -0.5f}, {2.6f, 4.4f, 2.4f}, 40, MineArt::ROCK_DARK);
    rock(root, "largeE", {1.5f, 0, -0.5f}, {2.6f, 4.0f, 2.4f}, -30, MineArt::ROCK_DARK);
    Art::box(root, {1.6f, 1.9f, 1.0f}, {0, 0.95f, 0.35f}, Color::rgb(0x3A2A22))->cast_shadow = false;
    // The dark panel reaches z = 0.91 while the box behind it ends at 0.85. The overlap keeps the
    // two faces from lying in one plane and flickering.
    auto hole = Art::box(root, {1.3f, 1.6f, 0.1f}, {0, 0.8f, 0.86f}, Color::rgb(0x120C0A));
    hole->material_override = Art::flat(Color::rgb(0x120C0A), 0.0f, true);
    hole->cast_shadow = false;
    for (float side : {-1.0f, 1.0f}) {
      Art::box(root, {0.3f, 2.1f, 0.34f}, {0.86f * side, 1.05f, 0.92f}, MineArt::WOOD, glm::vec3(0, 0, -4 * side));
      Art::box(root, {0.3f, 0.3f, 1.0f}, {0.86f * side, 2.0f, 0.45f}, MineArt::WOOD_DARK);
    }
    Art::box(root, {2.4f, 0.34f, 0.4f}, {0, 2.18f, 0.92f}, MineArt::WOOD_DARK);
    Art::box(root, {2.0f, 0.2f, 1.0f}, {0, 2.2f, 0.4f}, MineArt::WOOD);
    Art::box(root, {0.5f, 0.36f, 0.06f}, {0, 2.18f, 1.14f}, Color::rgb(0xF2C14E));
    Art::box(root, {0.05f, 0.3f, 0.05f}, {0.62f, 1.86f, 1.1f}, MineArt::IRON);
    Art::ball(root, 0.15f, {0.62f, 1.64f, 1.1f}, Color::rgb(0xFFD76A), glm::vec3(1.0f), 3.0f)->cast_shadow = false;
    // The rails run from z = 0.85 to 2.45, and the sleepers below them at 1.0, 1.45, 1.9 and 2.35
    // must stay within that span.
    for (float s : {-1.0f, 1.0f}) Art::box(root, {0.08f, 0.06f, 1.6f}, {0.4f * s, 0.06f, 1.65f}, MineArt::IRON)->cast_shadow = false;
    for (int k = 0; k < 4; ++k)
      Art::box(root, {1.1f, 0.05f, 0.15f}, {0, 0.03f, 1.0f + 0.45f * float(k)}, MineArt::WOOD_DARK)->cast_shadow = false;
    auto cart = std::make_shared<Node3D>("Cart");
    cart->position = {0, 0, 1.95f};
    root.add_child(cart);
    Art::box(*cart, {1.0f, 0.5f, 0.8f}, {0, 0.56f, 0}, MineArt::WOOD);
    for (float y : {0.83f, 0.32f}) Art::box(*cart, {1.08f, 0.1f, 0.88f}, {0, y, 0}, MineArt::IRON);
    for (float x : {-0.48f, 0.48f})
      for (float z : {-0.28f, 0.28f}) {
        auto w = Art::cyl(*cart, 0.17f, 0.17f, 0.08f, {x, 0.17f, z}, MineArt::IRON, 10);
        // A cylinder stands along y; the quarter turn about z lays its axis across the cart, as a
        // wheel needs.
        w->set_euler(glm::radians(glm::vec3(0, 0, 90)));
      }
    for (int k = 0; k < 6; ++k) {
      float a = 2 * m::PI_F * float(k) / 6;
      // Random values are drawn in statements of their own, because C++ doesn't fix the order in
      // which function arguments are evaluated. Drawn inside the call, the same seed could give
      // different shapes on different compilers.
      float h = 0.5f + 0.35f * U();
      glm::vec3 tilt;
      tilt.x = U(-22, 22);
      tilt.y = 60 * U();
      tilt.z = U(-22, 22);
      crystal(*cart, {0.26f * std::cos(a), 0.82f, 0.18f * std::sin(a)}, h, 0.15f, tilt);
    }
    struct Row {
      glm::vec3 p;
      float h, roll;
    };
    // Place, height and sideways lean are fixed by hand so the big crystals frame the rock; only
    // the small forward tilt and the turn are random.
    const Row rows[5] = {{{-1.6f, 1.3f, -0.4f}, 1.5f, -20}, {{1.6f, 1.2f, -0.4f}, 1.3f, 22}, {{0.2f, 2.6f, -1.2f}, 2.0f, 4},
                         {{-0.7f, 2.4f, -1.3f}, 1.3f, -12}, {{1.0f, 2.3f, -1.4f}, 1.2f, 14}};
    for (const Row& r : rows) {
      float tx = U(-8, 8);
      float ty = 60 * U();
      crystal(root, r.p, r.h, 0.26f, {tx, ty, r.roll});
    }
  }

  void geode(Node& root) {
    static const char* kinds[4] = {"largeA", "largeC", "largeE", "largeB"};
    for (int k = 0; k < 9; ++k) {
      // The rocks stand 40 degrees apart and the jitter is at most 0.2 radians, about 11 degrees,
      // so neighbours never swap places and the ring stays closed enough to hold the crystals.
      float a = 2 * m::PI_F * float(k) / 9 + 0.2f * U();
      float sy = 1.6f + 1.6f * U();
      float yaw = 360 * U();
      // Nine is one more than a multiple of both 4 and 2, so the last rock has the same kind and
      // colours as the first one beside it.
      rock(root, kinds[k % 4], {1.7f * std::cos(a), 0, 1.7f * std::sin(a)}, {1.9f, sy, 1.9f}, yaw,
           k % 2 == 0 ? MineArt::ROCK : MineArt::ROCK_DARK);
    }
    Art::cyl(root, 1.5f, 1.5f, 0.06f, {0, 0.12f, 0}, MineArt::GEM, 20, 1.6f)->cast_shadow = false;
    crystal(root, {0, 0.1f, 0}, 4.2f, 0.52f, {3, 20, -2});
    for (int k = 0; k < 6; ++k) {
      float a = 2 * m::PI_F * float(k) / 6 + 0.3f;
      float lean = 24 + 12 * U();
      float h = 2.0f + 1.2f * U();
      float ty = 60 * U();
      // The sine and cosine turn the lean away from the centre. At a = 0 the crystal stands on +x
      // and gets a z tilt of -lean, which moves its tip further towards +x.
      crystal(root, {0.55f * std::cos(a), 0.1f, 0.55f * std::sin(a)}, h, 0.34f,
              {lean * std::sin(a), ty, -lean * std::cos(a)}, k % 2 == 0 ? MineArt::GEM : MineArt::GEM_DEEP);
    }
    // A lower outer ring with a fixed lean of 34 degrees, close to the 24 to 36 degrees of the
    // ring inside it.
    for (int k = 0; k < 8; ++k) {
      float a = 2 * m::PI_F * float(k) / 8;
      float h = 0.7f + 0.5f * U();
      float ty = 60 * U();
      crystal(root, {1.1f * std::cos(a), 0.1f, 1.1f * std::sin(a)}, h, 0.18f, {34 * std::sin(a), ty, -34 * std::cos(a)},
              MineArt::GEM_LIGHT);
    }
  }

  void vault(Node& root) {
    // Three slabs stacked without gaps, with tops at 0.3, 0.6 and 0.72. The chest stands at 0.72
    // and the columns start at 0.6, so a change in slab height must be carried through to them.
    Art::box(root, {4.4f, 0.3f, 4.4f}, {0, 0.15f, 0}, MineArt::STONE_DARK);
    Art::box(root, {3.6f, 0.3f, 3.6f}, {0, 0.45f, 0}, MineArt::STONE);
    Art::box(root, {2.9f, 0.12f, 2.9f}, {0, 0.66f, 0}, MineArt::STONE_DARK);
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        glm::vec3 p(1.85f * sx, 0, 1.85f * sz);
        Art::box(root, {0.6f, 0.3f, 0.6f}, p + glm::vec3(0, 0.45f, 0), MineArt::STONE_DARK);
        Art::cyl(root, 0.2f, 0.24f, 1.5f, p + glm::vec3(0, 1.35f, 0), MineArt::STONE, 8);
        Art::cyl(root, 0.34f, 0.2f, 0.22f, p + glm::vec3(0, 2.2f, 0), MineArt::IRON, 8);
        Art::ball(root, 0.2f, p + glm::vec3(0, 2.42f, 0), Color::rgb(0xFF8A2A), {1, 1.5f, 1}, 3.0f)->cast_shadow = false;
      }
    auto chest = Art::prop(std::string(Art::PROPS) + "chest_gold.glb");
    chest->position = {0, 0.72f, -0.1f};
    chest->scale = glm::vec3(1.45f);
    root.add_child(chest);
    for (int k = 0; k < 7; ++k) {
      // x runs from -0.75 to 0.75 and the roll of -26 x from 19.5 to -19.5 degrees, so the row
      // fans outwards and the middle crystal has no roll.
      float x = -0.75f + 0.25f * float(k);
      float h = 0.7f + 0.6f * U();
      float tx = U(-20, 20);
      float ty = 60 * U();
      crystal(root, {x, 1.75f, -0.1f}, h, 0.17f, {tx, ty, -26 * x});
    }
    for (int k = 0; k < 6; ++k) {
      // These stand on the second slab, whose top is at 0.6 and whose half width of 1.8 leaves
      // room for the radius of 1.5.
      float a = 2 * m::PI_F * float(k) / 6 + 0.4f;
      float h = 0.5f + 0.3f * U();
      float ty = 60 * U();
      crystal(root, {1.5f * std::cos(a), 0.6f, 1.5f * std::sin(a)}, h, 0.16f, {40 * std::sin(a), ty, -40 * std::cos(a)},
              MineArt::GEM_LIGHT);
    }
  }
};

}  // namespace

// A style other than "geode" or "vault", the empty string included, gives the mine. The returned
// node has no parent yet, and the record's shared pointers keep the tree alive after the Maker is
// gone.
MineArt::Record MineArt::build(const std::string& style, Rng& rng) {
  Maker m{rng, {}};
  m.rec.node = std::make_shared<Node3D>("MineArt");
  if (style == "geode") m.geode(*m.rec.node);
  else if (style == "vault") m.vault(*m.rec.node);
  else m.mine(*m.rec.node);
  return m.rec;
}

}  // namespace qv
