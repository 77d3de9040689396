// The flood valley: its still works (dam, winches, sink, island, bridges,
// water wheel, aqueduct, cistern, facades, flood posts), the bed and cliffs,
// and the live flood: sheet, gates, jets, held lake, swirl, capstans, wheel,
// logs, spray, posts, the two loops and the phase it tells the screen.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "ui/sfx.hpp"
#include "view/art/art.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Builds the flood valley and moves it each frame by the map's flood clock. The `_thing_` builders
// place the still works and note down the winches and the posts' glowing material; `_wadi_live`
// then adds the moving pieces, so it has to run after them. `_update_wadi` works out the phase and
// sets heights, shader values, logs, spray and sound from it. Most of that follows from the time
// alone, but winch speed, wheel angle and loop levels build up over `dt`. The surface programs at
// the end read the values set here.
glm::vec3 lin3(Color c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

// Cosmetic draws (a loop's start offset) come from the process's generator.
Rng& loop_rng() {
  // Kept apart from the view's `rng`, so starting a sound never shifts the draws that place
  // scenery.
  static Rng r(20260101);
  return r;
}

// A null material leaves each mesh with its own and changes only the shadow setting.
void each_mesh(Node& n, const MaterialPtr& m, bool shadow) {
  for (MeshInstance* mi : Art::meshes(n)) {
    if (m) mi->material_override = m;
    mi->cast_shadow = shadow;
  }
}

void set_height(const std::shared_ptr<Node3D>& n, float y) {
  if (n) n->position.y = y;
}

// Where the bed's strips must meet what lies at its two ends: x the distance
// along the bed where the pool under the gates ends, y that end's z; z and w
// the sink's centre.
glm::vec4 bed_ends(const MapData& m) {
  // These values stand if the first stretch is not as wide as the pool: the pool then ends at
  // distance 0, on the dam's line.
  glm::vec4 e(0.0f, float(MapData::WADI_DAM), float(MapData::WADI_SINK.x), float(MapData::WADI_SINK.y));
  for (const FlowSeg& s : m.flow) {
    // Only the unbroken run of pool-wide stretches at the start counts. The loop stops at the
    // first other width, so a later stretch that happens to be as wide is not taken for the pool.
    if (std::fabs(s.w - MapData::WADI_POOL) > 1e-6) break;
    e.x = float(s.d + s.len);
    e.y = float(s.b.y);
  }
  return e;
}

// Where the ring round the island leaves the river: its distance along the
// bed and the x of the line both arms start on.
glm::vec2 ring_top(const MapData& m) { return {float(m.flow_top), float(m.flow_point(m.flow_top).x)}; }

// The vertex rule the bed and the sheet share: the river's first row lies on
// the pool's last line (no wedge of sand and no doubled water where the
// river turns away from the gates), the two arms round the island start on
// one line across the river (no wedge between them), and its last rows bend
// in to the sink's ring of radius `ring` instead of ending in a straight cut.
#define QV_BED_ENDS \
  "uniform float bed_len;\nuniform vec4 ends;\nuniform vec2 ring_top;\n" \
  "vec3 bed_ends(vec3 pos, float x, float ring) {\n" \
  "  float m = x * bed_len;\n" \
  "  if (abs(m - ends.x) < 0.05) pos.z = ends.y;\n" \
  "  if (abs(m - ring_top.x) < 0.05 && abs(pos.x - ring_top.y) < 1.0) pos.x = ring_top.y;\n" \
  "  vec2 d = pos.xz - ends.zw;\n" \
  "  float l = length(d);\n" \
  "  float k = smoothstep(bed_len - 10.0, bed_len, m);\n" \
  "  if (l > ring) pos.xz = mix(pos.xz, ends.zw + d * (ring / l), k);\n" \
  "  return pos;\n" \
  "}\n"

}  // namespace

// ---- still works ---------------------------------------------------------------------

void MapView::_thing_dam(const DecorItem& d) {
  auto n = _add(_landmark("wadi_dam.glb"), d.pos);
  // The two flames hang on the dam's own node and follow it.
  for (float s : {-1.0f, 1.0f}) _flame(*n, {s * 35.2f, 18.05f, -2.4f}, 3.2f);
}

void MapView::_thing_winch(const DecorItem& d) {
  _add(_landmark("wadi_winch_house.glb"), d.pos);
  // The capstan stands 3.4 m from its house along the map's y. Both places are kept, since
  // `_wadi_live` puts the capstan at one and the pulley at the other.
  Vec2 at{d.pos.x, d.pos.y + 3.4f};
  each_mesh(*_add(_landmark("wadi_capstan_base.glb"), at), nullptr, false);
  Winch w;
  w.pos = at;
  w.house = d.pos;
  winches.push_back(w);
}

void MapView::_thing_sink(const DecorItem& d) { _add(_landmark("wadi_sink.glb"), d.pos); }
void MapView::_thing_island(const DecorItem& d) { each_mesh(*_add(_landmark("wadi_island.glb"), d.pos), nullptr, false); }
void MapView::_thing_wadi_bridge(const DecorItem& d) { _add(_landmark("wadi_bridge.glb"), d.pos, 1.0f, float(d.rot)); }
void MapView::_thing_noria(const DecorItem& d) { _add(_landmark("wadi_noria_base.glb"), d.pos); }
void MapView::_thing_cistern(const DecorItem& d) { _add(_landmark("wadi_cistern.glb"), d.pos); }

void MapView::_thing_aqueduct(const DecorItem& d) {
  // One piece for each full 4.5 m, going towards -x from the item's place. A scale of 20 gives
  // four pieces, at 0, -4.5, -9 and -13.5; below 4.5 there are none.
  int n = int(d.scale / 4.5);
  for (int k = 0; k < n; ++k) _add(_landmark("wadi_aqueduct.glb"), {d.pos.x - 4.5f * float(k), d.pos.y});
}

void MapView::_thing_facade(const DecorItem& d) {
  _add(_landmark(d.variant == 0 ? "wadi_facade_a.glb" : "wadi_facade_b.glb"), d.pos, float(d.scale), float(d.rot));
}

void MapView::_thing_flood_post(const DecorItem& d) {
  auto n = _add(_landmark("wadi_post.glb"), d.pos, 1.0f, float(d.rot));
  // Once a glowing material is found, later posts skip the search. The update drives that one
  // material.
  if (post_glow) return;
  for (MeshInstance* mi : Art::meshes(*n)) {
    if (!mi->mesh) continue;
    for (size_t s = 0; s < mi->mesh->surfaces.size(); ++s) {
      MaterialPtr m = mi->material_for(s);
      // Takes a plain material that already glows; one with its own shader would not be driven by
      // the emission fields.
      if (m && !m->shader && m->emission_on) post_glow = m;
    }
  }
}

// ---- bed and cliffs ------------------------------------------------------------------------

void MapView::_wadi_ground() {
  // An `opened` far below zero means the water has reached no part of the bed, so it starts dry.
  // `ends` and `ring_top` must be the same values the sheet gets, or water and bed would bend
  // differently at their ends.
  bed_mat = _shader(BED, {{"opened", -1000.0f}, {"speed", float(MapData::FLOOD_SPEED)}, {"hold", float(MapData::FLOOD_HOLD)},
                          {"dry", 24.0f}, {"bed_len", float(map->flow_len)}, {"alarm", 0.0f}, {"ends", bed_ends(*map)},
                          {"ring_top", ring_top(*map)}});
  auto bed = _landmark("wadi_bed.glb");
  // Lifted by 5 mm so that the bed does not lie in one plane with the ground.
  bed->position.y = 0.005f;
  each_mesh(*bed, bed_mat, false);
  add_child(bed);
  cliff_mat = _shader(CLIFF);
  auto cliffs = _landmark("wadi_cliffs.glb");
  each_mesh(*cliffs, cliff_mat, true);
  add_child(cliffs);
}

// ---- live pieces -----------------------------------------------------------------------------

void MapView::_wadi_live() {
  const float dam = float(MapData::WADI_DAM);
  // Places along the bed run from 0 to 1, so a front of -1 is before its start and no water shows.
  sheet_mat = _shader(SHEET, {{"front", -1.0f}, {"tail", -1.0f}, {"trickle", 0.0f}, {"bed_len", float(map->flow_len)},
                              {"ends", bed_ends(*map)}, {"ring_top", ring_top(*map)},
                              {"tint", lin3(Color::rgb(0x58B4BE))}, {"deep", lin3(Color::rgb(0x2C7E96))}});
  // The model is in world place; its meshes move under one group.
  flood_sheet = std::make_shared<Node3D>("FloodSheet");
  flood_sheet->position.y = 0.13f;
  auto model = _landmark("wadi_water.glb");
  for (MeshInstance* mi : Art::meshes(*model)) {
    if (!mi->mesh) continue;
    auto w = std::make_shared<MeshInstance>(mi->mesh, "FloodWater");
    // The copy shares the mesh and keeps its place within the model; only the group above it is
    // raised.
    w->set_local(mi->local());
    w->material_override = sheet_mat;
    w->cast_shadow = false;
    Aabb b = mi->mesh->bounds();
    // The vertex program bends the ends and lifts waves, so points can leave the mesh's own box.
    // The box is widened by 2 m on all sides to allow for that.
    b.min -= glm::vec3(2.0f);
    b.max += glm::vec3(2.0f);
    w->custom_bounds = b;
    flood_sheet->add_child(w);
    // The first mesh also serves as the sign that the flood is ready: without it `_update_wadi`
    // returns at once.
    if (!flood_water) flood_water = w;
  }
  add_child(flood_sheet);
  if (!flood_water) log::f("MAPVIEW", "the flood sheet has no mesh");
  for (float x : GATE_X) {
    auto g = _landmark("wadi_gate.glb");
    g->position = {x, 0, dam - 0.45f};
    add_child(g);
    // `dam_gates`, `jets` and `jet_mats` are filled together, one entry per opening. The update
    // uses one index for all three, so they must stay the same length and in the same order.
    dam_gates.push_back(g);
    // Jets and funnel share a program; `swirl` is 0 for a jet and 1 for the funnel.
    MaterialPtr jm = _shader(JET, {{"flow", 0.0f}, {"swirl", 0.0f}});
    auto j = _landmark("wadi_spill.glb");
    j->position = {x, 0, dam};
    each_mesh(*j, jm, false);
    j->visible = false;
    add_child(j);
    jets.push_back(j);
    jet_mats.push_back(jm);
  }
  lake_mat = _shader(LAKE, {{"tint", lin3(Color::rgb(0x3C9AAE))}});
  lake = std::make_shared<MeshInstance>(prim::plane({90.0f, 72.0f}), "HeldLake");
  lake->material_override = lake_mat;
  lake->cast_shadow = false;
  // The height is only a first value, as the update sets it from how full the dam is. The plane is
  // 72 deep, so it ends 4 m behind the dam's line.
  lake->position = {0, 10, dam - 40};
  add_child(lake);
  funnel_mat = _shader(JET, {{"flow", 0.0f}, {"swirl", 1.0f}});
  funnel = _landmark("wadi_sink_water.glb");
  funnel->position = v3(MapData::WADI_SINK);
  each_mesh(*funnel, funnel_mat, false);
  funnel->visible = false;
  add_child(funnel);
  // Goes over the winches by reference, because the nodes made here are stored in the entries that
  // `_thing_winch` added. A winch added after this point would have no turning parts.
  for (Winch& w : winches) {
    w.capstan = _landmark("wadi_capstan.glb");
    w.capstan->position = v3(w.pos);
    add_child(w.capstan);
    w.pulley = _landmark("wadi_pulley.glb");
    w.pulley->position = v3(w.house, 2.3f);
    add_child(w.pulley);
  }
  for (const DecorItem& d : map->decor)
    if (d.kind == "noria") {
      wheel = _landmark("wadi_noria_wheel.glb");
      wheel->position = v3(d.pos, 2.9f);
      // Kept so that the update can look up the river beside the wheel and tell when the water
      // gets there.
      wheel_at = d.pos;
      add_child(wheel);
    }
  static const float OFF[DEBRIS] = {-0.5f, 0.35f, -0.1f, 0.55f, -0.4f, 0.15f, 0.6f};
  for (int k = 0; k < DEBRIS; ++k) {
    Log l;
    l.node = _landmark("wadi_log.glb");
    l.node->visible = false;
    // Metres behind the head of the water, from 3.0 for the first log to 31.2 for the seventh, so
    // they arrive one after another.
    l.lag = 3.0f + 4.7f * float(k);
    // Logs take the two arms round the island by turns.
    l.side = k % 2 == 0 ? 1.0f : -1.0f;
    l.off = OFF[k];
    l.spin = float(rng.randf_range(-0.6, 0.6));
    add_child(l.node);
    debris.push_back(l);
  }
  spray_mat = std::make_shared<Material>();
  spray_mat->name = "spray";
  spray_mat->unshaded = true;
  spray_mat->blend = BlendMode::Alpha;
  // Puffs overlap, so none writes depth; otherwise a clear corner of one would cut a hole in the
  // next.
  spray_mat->depth_write = false;
  spray_mat->albedo = Color(1, 1, 1, 0.9f);
  // Over the sheet: its strips, sorted after a puff, painted over it along a straight line.
  spray_mat->render_priority = 1;
  {
    // A puff of foam: a few soft lumps, lit from above, fading to clear well
    // inside the quad so no edge of it shows.
    const int N = 64;
    // Each lump is x, y and radius, in a square that runs from -1 to 1.
    static constexpr float LUMPS[5][3] = {
        {0.0f, 0.1f, 0.55f}, {-0.38f, 0.22f, 0.36f}, {0.36f, 0.25f, 0.38f}, {-0.12f, -0.3f, 0.34f}, {0.22f, -0.22f, 0.3f}};
    Image img(N, N, 4);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        // Takes the middle of the pixel, so the picture is even on both sides: x = 0 gives -0.984
        // and x = 63 gives 0.984.
        const float dx = (float(x) + 0.5f) / N * 2 - 1, dy = (float(y) + 0.5f) / N * 2 - 1;
        float a = 0, lit = 0;
        for (const auto& l : LUMPS) {
          const float ex = (dx - l[0]) / l[2], ey = (dy - l[1]) / l[2];
          const float k = std::clamp(1.0f - (ex * ex + ey * ey), 0.0f, 1.0f);
          // Lumps add up where they overlap but stop at 1, so they join into one cloud.
          a = std::min(1.0f, a + 0.7f * k);
          // `ey` grows downwards, so a lump is bright at its top and dim at its foot; the
          // brightest lump wins.
          lit = std::max(lit, k * std::clamp(0.6f - 0.5f * ey, 0.0f, 1.0f));
        }
        // Falls to 0 at the circle that just fits the quad. Used doubled below, it begins to hold
        // the alpha down from half way out.
        const float rim = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        uint8_t* p = img.at(x, y);
        const float shade = 0.8f + 0.2f * std::clamp(lit, 0.0f, 1.0f);
        p[0] = uint8_t(std::lround(255 * shade * 0.97f));
        p[1] = uint8_t(std::lround(255 * shade * 0.99f));
        p[2] = uint8_t(std::lround(255 * shade));
        // The alpha is at most 0.85, which is stored as 217.
        p[3] = uint8_t(std::lround(0.85f * std::min(a, rim * 2) * 255));
      }
    spray_mat->albedo_texture = Texture::from_image(img, {true, false, false});
  }
  static const float ACROSS[5] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f};
  for (int i = 0; i < 10; ++i) {
    Spray s;
    s.node = std::make_shared<MeshInstance>(prim::quad({2.2f, 2.2f}), "Spray");
    s.node->material_override = spray_mat;
    s.node->facing = Facing::Screen;
    s.node->cast_shadow = false;
    s.node->visible = false;
    // The first five puffs belong to one arm of the ring and the next five to the other, with the
    // same five places across.
    s.side = i < 5 ? 1.0f : -1.0f;
    s.across = ACROSS[i % 5];
    add_child(s.node);
    spray.push_back(s);
  }
  rush = _loop_player("flood_rush.ogg");
  crank = _loop_player("winch.ogg");
  // Sets each piece to its state at time 0, before a frame is drawn. It touches everything made
  // above, so it must stay last.
  update_wadi(0, 0);
}

// ---- the frame ---------------------------------------------------------------------------------

std::string_view MapView::update_wadi(double time, double dt, std::optional<Vec2> ear) {
  // For callers with no winch progress to show: with `now` at 0 the capstans run down and stop.
  // Callers of `_update_wadi` must set `now` on each winch first.
  for (Winch& w : winches) w.now = 0.0;
  return _update_wadi(time, dt, ear);
}

// Returns a word only in the frame in which the phase changes, and an empty one otherwise, so the
// caller has to act on it at once.
std::string_view MapView::_update_wadi(double time, double dt, std::optional<Vec2> ear) {
  // Also covers maps with no flood; nothing below may run before `_wadi_live` has made its pieces.
  if (!flood_water || !map) return "";
  const MapData& m = *map;
  const double SPEED = MapData::FLOOD_SPEED, HOLD = MapData::FLOOD_HOLD, WARN = MapData::FLOOD_WARN;
  // `k` is in seconds from the opening of the gates and negative before it. Below -100 counts as
  // no flood at all.
  const double k = m.flood_clock(time), span = m.flood_span();
  const std::string_view phase = k < -100 ? "" : k < 0 ? "warn" : "open";
  const bool open = phase == "open", warn = phase == "warn";
  // `reach` is the part of the bed covered in a second, as the shaders measure the bed from 0 to
  // 1. At speed 6 and length 120 it would be 0.05. The lower limit on `len` keeps the division
  // from failing on an empty river.
  const double len = std::max(1e-6, m.flow_len), reach = SPEED / len;
  // Sheet and bed.
  sheet_mat->set_param("front", float(k >= 0 ? k * reach : -1.0));
  // The end of the water follows the head `HOLD` seconds later at the same speed. It is below 0
  // until then, so the bed is covered right back to the gates.
  sheet_mat->set_param("tail", float(k >= 0 ? (k - HOLD) * reach : -1.0));
  // Grows from 0 at the start of the warning to 1 as the gates open.
  sheet_mat->set_param("trickle", float(warn ? std::clamp(1 + k / WARN, 0.0, 1.0) : 0.0));
  flood_sheet->visible = !phase.empty();
  // Takes the time since the opening and not the phase, so the bed goes on drying after the flood
  // is over.
  if (bed_mat) bed_mat->set_param("opened", float(time - m.flood_at));
  // Gates and jets.
  double u = 0;
  // During the warning the gates shake harder as the opening nears, up to 0.17. Then they rise 3.5
  // in 0.6 seconds and sink again in the 1.5 seconds after `HOLD`.
  if (warn) u = 0.12 * (1 + k / WARN) + 0.05 * std::sin(47 * time);
  else if (open) u = 3.5 * std::min(1.0, k / 0.6) * std::clamp((HOLD + 1.5 - k) / 1.5, 0.0, 1.0);
  for (size_t i = 0; i < dam_gates.size(); ++i) {
    // Each gate's own shift in the sine keeps them from shaking as one.
    double y = u + (warn ? 0.03 * std::sin(53 * time + 2.1 * double(i)) : 0.0);
    set_height(dam_gates[i], float(y));
    // Water comes only once the gates are 0.4 up and is full at 1.6, so the shaking of the
    // warning, at most 0.17, never starts a jet.
    float flow = float(std::clamp((u - 0.4) / 1.2, 0.0, 1.0));
    jet_mats[i]->set_param("flow", flow);
    jets[i]->visible = flow > 0.001f;
  }
  // Held lake.
  lake->position.y = float(3.4 + 7.2 * m.dam_fill(time));
  // Sink.
  {
    // Seconds since the head reached the end of the bed. The funnel swells from 0.6 before that to
    // 0.2 after, and fades from 1 second before `HOLD` to half a second after it. The -100 gives a
    // flow of 0.
    double a = open ? k - len / SPEED : -100.0;
    float flow = float(std::clamp((a + 0.6) / 0.8, 0.0, 1.0) * std::clamp((HOLD + 0.5 - a) / 1.5, 0.0, 1.0));
    funnel_mat->set_param("flow", flow);
    funnel->visible = flow > 0.001f;
  }
  // Winches.
  double crank_want = 0;
  for (Winch& w : winches) {
    // A winch turns only while its progress grew since the last frame; standing still or falling
    // back lets it run down.
    double target = w.now > w.last + 0.0001 ? 2.6 : 0.0;
    // The speed changes by at most 5 a second, so a start from rest to 2.6 takes about half a
    // second. A negative `dt` changes nothing.
    double step = 5.0 * std::max(0.0, dt);
    w.spin += std::clamp(target - w.spin, -step, step);
    w.last = w.now;
    // The order of the product matters: the capstan turns about the upright axis of its parent,
    // the pulley below about its own axle, the other way and 1.4 times as fast.
    if (w.capstan) w.capstan->rotation = glm::angleAxis(float(dt * w.spin), glm::vec3(0, 1, 0)) * w.capstan->rotation;
    if (w.pulley) w.pulley->rotation = w.pulley->rotation * glm::angleAxis(float(-1.4 * dt * w.spin), glm::vec3(1, 0, 0));
    if (w.spin > 0.05 && ear) {
      double dist = std::hypot(double(ear->x - w.pos.x), double(ear->y - w.pos.y));
      // The loudest winch counts, not the sum. Up to 3 m it is at full strength, at 18 m half, and
      // from 33 m silent, all scaled by how fast it turns.
      crank_want = std::max(crank_want, std::clamp(1 - (dist - 3) / 30, 0.0, 1.0) * w.spin / 2.6);
    }
  }
  // Water wheel.
  if (wheel) {
    // The river is looked up 5.3 m to the side of the wheel; `wd` is the distance along the bed
    // there.
    double wd = m.flow_at({wheel_at.x + 5.3f, wheel_at.y}).z;
    double h = open ? k - wd / SPEED : -100.0;
    // While water runs past, the wheel turns fast; otherwise it still creeps round and never
    // stands quite still.
    double turn = (h >= 0 && h <= HOLD) ? -3.2 * dt : -0.22 * dt;
    wheel->rotation = wheel->rotation * glm::angleAxis(float(turn), glm::vec3(1, 0, 0));
  }
  // Logs.
  const double head = open ? k * SPEED : -1.0;
  for (Log& l : debris) {
    double d = head - l.lag;
    // Hidden near both ends of the bed and within 4 m of the water's tail, so that no log lies on
    // dry ground. Without a flood `head` is -1, which hides them all.
    bool shown = d > 2 && d < len - 4 && d > head - HOLD * SPEED + 4;
    l.node->visible = shown;
    if (!shown) continue;
    // A second point 1.5 m further on gives the direction of the stream. If the two coincide, +y
    // is used in place of a failed normalize.
    Vec2 p = m.flow_point(d, l.side), q = m.flow_point(d + 1.5, l.side);
    glm::vec2 v(q.x - p.x, q.y - p.y);
    v = glm::length(v) > 1e-6f ? glm::normalize(v) : glm::vec2(0, 1);
    glm::vec2 across(-v.y, v.x);
    // The offsets reach 0.6, so a log keeps within 0.48 of `WADI_W` from the middle line.
    float o = l.off * 0.8f * float(MapData::WADI_W);
    l.node->position = {p.x + across.x * o, float(0.18 + 0.06 * std::sin(3 * time + l.lag)), p.y + across.y * o};
    // Lays the log's x axis along the stream, then adds its own fixed slant and a slow sway. `lag`
    // shifts the sines so that the logs do not move alike.
    float yaw = std::atan2(-v.y, v.x) + l.spin + float(0.25 * std::sin(0.9 * time + l.lag));
    l.node->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  }
  // Spray at the head.
  {
    bool on = head > 0 && head < len - 2;
    bool ring = head > m.flow_top && head < m.flow_foot;
    // The spray is spread over the width of the stretch the head is in: the ring's arms, the pool
    // for the first 6 m, or the river.
    float half = float(ring ? MapData::WADI_MOAT : head < 6 ? MapData::WADI_POOL : MapData::WADI_W);
    for (Spray& s : spray) {
      // Off the ring both sides follow the same line, so the second five puffs stay hidden there
      // instead of doubling the first.
      bool shown = on && (ring || s.side > 0);
      s.node->visible = shown;
      if (!shown) continue;
      Vec2 p = m.flow_point(head - 0.6, s.side), q = m.flow_point(head + 0.6, s.side);
      glm::vec2 v(q.x - p.x, q.y - p.y);
      v = glm::length(v) > 1e-6f ? glm::normalize(v) : glm::vec2(0, 1);
      glm::vec2 across(-v.y, v.x);
      float bob = float(0.5 + 0.5 * std::sin(9 * time + 7 * s.across));
      // Inside this loop `k` is the puff's size, 0.75 to 1.2, and hides the flood clock of the
      // same name; `reach` below hides the outer one too.
      const float k = 0.75f + 0.45f * bob;
      // A puff stays its own reach inside the banks, and its quad's lower edge
      // (up to 1.1 m below its middle) clears the bed: a bank or the floor
      // through a puff cuts it along a straight line.
      const float reach = SPRAY_REACH * k;
      // Where a stretch is narrower than a puff, the limit of 0 puts them all on the middle line
      // instead of crossing them over.
      float o = s.across * std::max(0.0f, half - reach);
      // With the quad's half height of 1.1 times `k`, the lower edge stays about 0.06 to 0.24
      // above the ground through the whole bob.
      s.node->position = {p.x + across.x * o, 0.1f + 1.05f * k + 0.2f * bob, p.y + across.y * o};
      s.node->scale = glm::vec3(k);
    }
  }
  // Flood posts.
  if (post_glow) {
    // Red from the warning until 2 seconds before the flood's span ends, then back to the calm
    // glow.
    bool alarm = !phase.empty() && k < span - 2;
    post_glow->emission_on = true;
    post_glow->emission = alarm ? Color::rgb(0xFF4A2A) : Color::rgb(0xFFC65A);
    post_glow->emission_energy = alarm ? float(2 + 1.8 * std::sin(9 * time)) : 1.1f;
  }
  // Sounds.
  {
    double n = ear ? m.water_near(*ear, time) : MapData::INF;
    // Full within 1.5 m of the water, about 0.4 at 19.5 m, and never below 0.14 while there is
    // water to hear. Infinity needs its own test, or that floor of 0.14 would sound with no water
    // or no listener.
    double roar = std::isinf(n) ? 0.0 : 0.14 + 0.86 * std::pow(std::clamp(1 - (n - 1.5) / 36, 0.0, 1.0), 1.7);
    rush_level = _loop_level(rush, rush_level, float(roar), float(dt), RUSH_DB);
    crank_level = _loop_level(crank, crank_level, float(crank_want), float(dt), CRANK_DB);
  }
  // The told word.
  std::string_view answer = "";
  // The end of an open flood is told as "left". A warning that ends without opening tells nothing.
  if (phase != told) answer = phase.empty() ? (told == "open" ? "left" : "") : phase;
  told = phase;
  return answer;
}

void MapView::set_bed_alarm(float k) {
  // Can be called on a map without a bed, where it does nothing.
  if (bed_mat) bed_mat->set_param("alarm", k);
}

// ---- loops ------------------------------------------------------------------------------------

MapView::Loop MapView::_loop_player(const std::string& file) {
  Loop l;
  Mixer& mx = Sfx::mixer();
  l.player = mx.create_player(mx.has_bus("SFX") ? "SFX" : "Master");
  std::filesystem::path p = Sfx::sfx_path(file);
  std::error_code ec;
  // A missing file leaves the clip empty, and `_loop_level` then plays nothing. The form with an
  // error code does not throw.
  if (std::filesystem::exists(p, ec)) l.clip = AudioClip::load(p);
  mx.set_loop(l.player, true);
  // Starts all but silent; `_loop_level` sets the real volume once it plays.
  mx.set_volume_db(l.player, -60.0f);
  _loops.push_back(l.player);
  _loop_mixer = &mx;
  return l;
}

float MapView::_loop_level(const Loop& p, float level, float want, float dt, float base_db) {
  float step = 1.6f * std::max(0.0f, dt);
  // Moves the level towards `want` by at most 1.6 a second, so silence to full takes about 0.6
  // seconds. The caller must store the returned value and pass it in next time, or the fade never
  // advances.
  level += std::clamp(want - level, -step, step);
  // The level is still followed without a sound, so the caller's value stays right.
  if (!p.clip || p.player < 0) return level;
  Mixer& mx = Sfx::mixer();
  // The threshold also keeps `log10` away from 0: at 0.01 the volume is 40 dB under the base, and
  // below that the loop is stopped.
  if (level > 0.01f) {
    if (!mx.is_playing(p.player)) {
      // Starts at a random place, but not in the last tenth of a second; a clip shorter than that
      // starts at 0.
      double room = std::max(0.0, p.clip->duration() - 0.1);
      mx.play(p.player, p.clip, room * loop_rng().randf());
    }
    mx.set_volume_db(p.player, 20.0f * std::log10(level) + base_db);
  } else if (mx.is_playing(p.player)) {
    mx.stop(p.player);
  }
  return level;
}

// ---- programs ------------------------------------------------------------------------------------

const SurfaceShader MapView::SHEET = {
    QV_BED_ENDS R"(uniform float front;
uniform float tail;
void vertex(inout vec3 pos, inout vec3 normal) {
  float x = a_uv.x;
  pos = bed_ends(pos, x, 6.2);
  // Running waves, and no raised crest: the sheet is made of strips that
  // end where others begin (the ring round the island), and a head lifted
  // above the rest stood a strip's end up as a see-through wall with a
  // crease along its middle. The foam alone marks the head.
  float body = smoothstep(tail, tail + 0.03, x) * (x < front ? 1.0 : 0.0);
  pos.y += body * (0.14 + 0.04 * sin(3.1 * u_time + 160.0 * x));
}
)",
    R"(uniform sampler2D noise_tex;
uniform float front;
uniform float tail;
uniform float trickle;
uniform float bed_len;
uniform vec4 ends;
uniform vec3 tint;
uniform vec3 deep;
float nz(vec2 p) { return texture(noise_tex, p).r; }
void fragment(inout Frag f) {
  float t = u_time;
  float x = v_uv.x;
  float u = 1.0 - v_uv.y;
  float m = x * bed_len;
  float wob = nz(0.06 * v_world.xz) - 0.5;
  float r1 = nz(vec2(0.045 * m - 0.6 * t, 0.33 * u + 0.1 * wob));
  float r2 = nz(vec2(0.11 * m - t, 0.7 * u + 0.31));
  float body = smoothstep(tail, tail + 0.03, x) * (x < front ? 1.0 : 0.0);
  vec3 c = mix(deep, tint, smoothstep(0.1, 0.85, u)) + 0.16 * smoothstep(0.56, 0.66, r1) + 0.22 * smoothstep(0.66, 0.72, r2);
  // The front is foam: a ragged edge that churns, white tufts broken by the
  // water behind them, never a straight cut across the bed.
  float churn = nz(0.11 * v_world.xz + vec2(0.05 * t, -0.08 * t));
  float fine = nz(0.37 * v_world.xz + vec2(-0.3 * t, 0.45 * t));
  float edge = front - 0.001 - 0.007 * smoothstep(0.25, 0.75, churn) - 0.002 * fine;
  float head = smoothstep(edge - 0.011 - 0.006 * churn, edge - 0.001, x);
  float tufts = smoothstep(0.42, 0.62, fine + 0.35 * head);
  float foam = head * mix(0.55, 1.0, tufts);
  float shore = smoothstep(0.80 + 0.2 * wob, 0.98 + 0.2 * wob, u);
  vec3 white = mix(vec3(0.78, 0.84, 0.86), vec3(0.98, 0.97, 0.92), tufts);
  c = mix(c, white, clamp(foam + 0.75 * shore, 0.0, 1.0));
  // Under the gates the jets churn the pool white and hide its stone floor.
  float pool = 1.0 - smoothstep(ends.x - 2.0, ends.x - 0.2, m);
  float boil = smoothstep(0.35, 0.7, nz(0.21 * v_world.xz + vec2(0.0, -0.9 * t)) + 0.3 * fine);
  c = mix(c, mix(vec3(0.62, 0.82, 0.86), white, boil), pool * mix(0.35, 0.9, boil));
  float lip = 1.0 - smoothstep(edge - 0.003, edge + 0.001, x);
  float a = body * lip * (1.0 - smoothstep(0.97 + 0.22 * wob, 1.07 + 0.22 * wob, u)) * mix(mix(0.85, 0.97, foam), 0.97, pool);
  float width = 0.05 + 0.16 * trickle;
  float line = trickle * (1.0 - smoothstep(width, width + 0.06, abs(u - 0.22 + 0.8 * wob + 0.18 * sin(0.19 * m)))) * (1.0 - body);
  if (a <= 0.01) c = tint + 0.2 * smoothstep(0.6, 0.7, r2);
  f.albedo = c;
  f.alpha = max(a, 0.75 * line);
}
)",
    true, true, false, BlendMode::Alpha};

// `since` is the time since the head passed a point. The bed stays wet for `hold`, then dries over
// `dry` seconds in the middle and 0.55 of that at the banks: 24 and 13.2 with the value set above.
// Puddles last 2.2 times `dry`, about 53 seconds, and only where the noise is high and away from
// the banks.
const SurfaceShader MapView::BED = {
    // Where two strips of the bed overlap (the ring's arms leave the river
    // there) the one nearer its own middle line lies higher, so they meet
    // in one line instead of fighting over the depth in stripes; the whole
    // bed clears the ground under it.
    QV_BED_ENDS R"(void vertex(inout vec3 pos, inout vec3 normal) {
  pos = bed_ends(pos, a_uv.x, 7.5);
  pos.y += 0.015 + 0.05 * clamp((a_uv.y + 0.6) / 1.6, 0.0, 1.0);
}
)",
    R"(uniform sampler2D noise_tex;
uniform float opened;
uniform float speed;
uniform float hold;
uniform float dry;
uniform float bed_len;
uniform float alarm;
void fragment(inout Frag f) {
  float u = 1.0 - v_uv.y;
  float since = opened - v_uv.x * bed_len / speed;
  float w = 0.0;
  if (since >= 0.0) w = since < hold ? 1.0 : max(0.0, 1.0 - (since - hold) / (dry * mix(1.0, 0.55, clamp(u, 0.0, 1.0))));
  float wet = w * (1.0 - smoothstep(1.05, 1.4, u));
  float puddles = since < hold ? 0.0 : max(0.0, 1.0 - (since - hold) / (2.2 * dry));
  puddles *= 1.0 - smoothstep(0.6, 0.85, u);
  vec2 p = v_world.xz;
  float n = texture(noise_tex, 0.09 * p).r;
  float puddle = puddles * smoothstep(0.63, 0.67, n);
  float ww = clamp(1.1 * wet, 0.0, 1.0);
  vec3 base = v_color.rgb;
  vec3 c = mix(base, base * vec3(0.55, 0.57, 0.6), ww);
  vec2 cell = (floor(p / 3.0) + 0.5) * 3.0;
  float ripple = 0.5 + 0.5 * sin(9.0 * distance(p, cell) - 3.0 * u_time);
  c = mix(c, vec3(0.32, 0.5, 0.56) + 0.06 * ripple, 0.75 * puddle);
  c = mix(c, vec3(0.9, 0.3, 0.18), 0.5 * alarm);
  f.albedo = c;
  f.roughness = mix(mix(1.0, 0.35, ww), 0.06, puddle);
  f.specular = mix(mix(0.0, 0.45, ww), 0.7, puddle);
}
)",
    false, false, true, BlendMode::Opaque, true};

// The colour comes from the mesh's vertices. Slow noise over world x and z darkens it by up to 17
// percent, and since height plays no part, a patch runs straight down a cliff face.
const SurfaceShader MapView::CLIFF = {
    "",
    R"(uniform sampler2D noise_tex;
void fragment(inout Frag f) {
  float n = texture(noise_tex, 0.006 * v_world.xz + u_time * vec2(0.004, 0.0015)).r;
  f.albedo = v_color.rgb * (1.0 - 0.17 * smoothstep(0.52, 0.72, n));
  f.roughness = 1.0;
  f.specular = 0.0;
}
)",
    false, false, true, BlendMode::Opaque, true};

const SurfaceShader MapView::JET = {"",
                                    R"(uniform sampler2D noise_tex;
uniform float flow;
uniform float swirl;
void fragment(inout Frag f) {
  float t = u_time;
  float a = v_uv.x;
  float c = 1.0 - v_uv.y;
  // Round the sink `c` runs once round the funnel: whole numbers of the
  // repeating noise along it, so the swirl closes on itself.
  vec2 s = vec2(mix(0.9 * c + 0.13, c, swirl) + swirl * (0.18 * t + 0.6 * a), 0.35 * a - t * mix(1.6, 0.45, swirl));
  float s1 = texture(noise_tex, s).r;
  float s2 = texture(noise_tex, vec2(mix(2.3, 2.0, swirl), 2.1) * s + vec2(0.4, 0.0)).r;
  vec3 col = mix(vec3(0.36, 0.66, 0.74), vec3(0.95, 0.98, 1.0), 0.8 * smoothstep(0.45, 0.7, s1) + 0.5 * smoothstep(0.6, 0.75, s2));
  col = mix(col, vec3(0.2, 0.36, 0.42), swirl * smoothstep(0.4, 1.0, a));
  col = mix(col, vec3(1.0), 0.7 * smoothstep(0.72, 1.0, a) * (1.0 - swirl));
  float edge = mix(smoothstep(0.0, 0.14, c) * (1.0 - smoothstep(0.86, 1.0, c)), 1.0, swirl);
  f.albedo = col;
  // A jet sinks into the pool's churn before the pool ends, rather than
  // lying on past it as a flat pale sheet.
  float sink = mix(1.0 - smoothstep(0.55, 0.74, a), 1.0, swirl);
  f.alpha = flow * edge * sink * mix(0.95, 0.7, a * (1.0 - swirl));
}
)",
                                    true,
                                    true,
                                    false,
                                    BlendMode::Alpha};

// The pattern is tied to world x and z, so it does not stretch or slide as the plane rises and
// falls with the dam's level.
const SurfaceShader MapView::LAKE = {
    "",
    R"(uniform sampler2D noise_tex;
uniform vec3 tint;
void fragment(inout Frag f) {
  float t = u_time;
  vec2 p = v_world.xz;
  float n = texture(noise_tex, 0.04 * p + vec2(0.008 * t, 0.0)).r;
  float n2 = texture(noise_tex, 0.15 * p - vec2(0.0, 0.02 * t)).r;
  f.albedo = tint * (0.88 + 0.22 * n) + 0.32 * smoothstep(0.66, 0.71, n2);
}
)",
    true, false, true, BlendMode::Opaque};

}  // namespace qv
