// The 3D renderer under Mesa llvmpipe: a field of ~50,000 instanced
// triangles with 30 skinned, animated characters at 1280x720 (full and
// lowest quality), and the renderer's own CPU cost for 2,000 mesh nodes.
// "fps" counts frames per second of wall time (glFinish each frame);
// "render_ms" is the time spent inside Renderer::render on this thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "bench/scratch_dir.hpp"
#include "platform/anim/animation.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/model.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/test_character.hpp"
#include "platform/window/window.hpp"

namespace qv {
namespace {

// The offscreen driver is chosen only when the environment names none, so a caller can still ask
// for a real window. It has to be set before the context is made, because SDL reads the variable
// when its video side starts.
bool have_gl() {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  return ensure_gl_context();
}

// Puts the same environment, shadowed sun and current camera into either world, so the two
// benchmarks differ in their geometry and settings but not in their lighting.
void stage(Node3D& w, glm::vec3 eye, glm::vec3 at) {
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0xE7B565);
  env->ambient = Color::rgb(0xCBCDE8);
  env->ambient_energy = 0.62f;
  env->glow = true;
  env->glow_threshold = 1.1f;
  env->glow_intensity = 0.5f;
  w.add<WorldEnvironment>(env);
  auto sun = w.add<DirectionalLight>();
  sun->set_euler(glm::radians(glm::vec3(-50, -38, 0)));
  sun->energy = 1.25f;
  sun->shadows = true;
  sun->shadow_splits = 2;
  sun->shadow_distance = 75;
  auto cam = w.add<Camera3D>();
  cam->position = eye;
  // The camera is placed first because the direction to the target depends on where it stands.
  cam->look_at(at);
  cam->current = true;
  cam->fov = 50;
}

// The players are bare pointers to nodes inside the characters added under world, so they stay
// valid only while world keeps those characters.
struct Field {
  std::shared_ptr<Node3D> world = std::make_shared<Node3D>();
  std::vector<AnimationPlayer*> players;
};

// Builds the ground, one multimesh of blades and up to 30 characters. If the model fails to load,
// the character loop does not run and the field comes back with an empty players list.
Field make_field() {
  Field f;
  stage(*f.world, {0, 16, 26}, {0, 0, 0});
  auto ground = f.world->add<MeshInstance>(prim::plane({80, 80}));
  ground->material_override = flat_material(Color::rgb(0xD9B97F));
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = prim::prism({0.25f, 0.8f, 0.1f});  // 8 triangles
  mm->use_colors = true;
  const int side = 79;                            // 6,241 blades: 49,928 triangles
  mm->resize(size_t(side * side));
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      size_t i = size_t(z * side + x);
      // The rotation is multiplied on the right, so a blade turns about its own upright axis
      // before it is moved into place; the other order would swing it around the origin. With side
      // 79 the half is 39, so x and z run from -19.5 to 19.5. The angle is 0 to 6 radians.
      mm->set_transform(i, glm::rotate(glm::translate(glm::mat4(1), {(x - side / 2) * 0.5f, 0.4f, (z - side / 2) * 0.5f}),
                                       float(i % 7), glm::vec3(0, 1, 0)));
      // The blend factor steps through 0, 0.25, 0.5, 0.75 and 1 between the two greens.
      mm->set_color(i, Color::rgb(0x2E7D32).blend(Color::rgb(0x7CB342), float(i % 5) / 4));
    }
  auto field = f.world->add<MultiMeshInstance>(mm);
  field->material_override = flat_material(Color::white());
  field->material_override->vertex_color = true;
  auto path = bench::scratch_dir() / "character.glb";
  // The character is written to disk and read back, so it passes through the same Model::load as a
  // model file would.
  write_test_character(path);
  auto model = Model::load(path);
  for (int i = 0; model && i < 30; ++i) {
    auto c = model->instance();
    // Six columns and five rows: x runs from -7.5 to 5 and z from -5 to 5, 2.5 apart.
    c->position = {float(i % 6 - 3) * 2.5f, 0, float(i / 6 - 2) * 2.5f};
    f.world->add_child(c);
    auto* ap = c->find_as<AnimationPlayer>("AnimationPlayer");
    ap->set_loop("Running_A", true);
    ap->play("Running_A");
    // Each character starts 0.05 s further into the run than the one before, the last at 1.45 s,
    // so they do not all hold the same pose.
    ap->seek(float(i) * 0.05f);
    f.players.push_back(ap);
  }
  return f;
}

void BM_FieldAndCharacters(benchmark::State& state) {
  if (!have_gl()) {
    state.SkipWithError("no GL context");
    return;
  }
  Field f = make_field();
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  // 1 full, 0 lowest, 2 MSAA only, 3 shadows only.
  r.settings = state.range(0) == 1 ? RenderSettings{} : RenderSettings::lowest();
  // Cases 2 and up start from the lowest settings but at full render scale, so the feature each
  // one turns on is measured at the whole 1280x720.
  if (state.range(0) >= 2) r.settings.render_scale = 1.0f;
  if (state.range(0) == 2) r.settings.msaa = 4;
  if (state.range(0) == 3) r.settings.shadows = true;
  // Case 4 is a cheaper form of case 3: shadows with a single split and a 1024 map.
  if (state.range(0) == 4) {
    r.settings.shadows = true;
    r.settings.shadow_splits = 1;
    r.settings.shadow_size = 1024;
  }
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  double render_ms = 0;
  int64_t tris = 0;
  for (auto _ : state) {
    // No scene loop runs here, so the animations are stepped by hand. The fixed 1/60 s makes the
    // poses depend on the frame count and not on how fast the machine draws.
    for (auto* p : f.players) p->advance(1.0f / 60);
    r.time += 1.0 / 60;
    r.render(*f.world, nullptr, out);
    glFinish();
    render_ms += r.stats().cpu_ms;
    tris = r.stats().triangles;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // The floor of one keeps the division defined when no iteration has run.
  state.counters["render_ms"] = render_ms / double(std::max<int64_t>(1, state.iterations()));
  state.counters["triangles"] = double(tris);
  state.SetLabel(r.settings.describe());
}
// UseRealTime makes the fps rate divide by wall time; without it the rate would be taken over CPU
// time.
BENCHMARK(BM_FieldAndCharacters)->Arg(1)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoThousandNodes(benchmark::State& state) {
  if (!have_gl()) {
    state.SkipWithError("no GL context");
    return;
  }
  auto world = std::make_shared<Node3D>();
  stage(*world, {0, 30, 40}, {0, 0, 0});
  auto box = prim::box({0.5f, 0.5f, 0.5f});
  MaterialPtr mats[8];
  // Each step adds 0x10 to all three channels, up to 0xA0C0F0 for the eighth material, so no
  // channel carries into the next.
  for (int i = 0; i < 8; ++i) mats[i] = flat_material(Color::rgb(0x305080 + uint32_t(i) * 0x101010));
  for (int i = 0; i < 2000; ++i) {
    // Each mesh hangs under a holder of its own that carries the position, so the renderer has two
    // levels to walk per box. The boxes share one mesh and eight materials, and stand in 50
    // columns and 40 rows.
    auto holder = world->add<Node3D>();
    holder->position = {float(i % 50 - 25), 0.25f, float(i / 50 - 20)};
    auto m = holder->add<MeshInstance>(box);
    m->material_override = mats[i % 8];
  }
  RenderTarget rt;
  rt.create(320, 180, false);
  Renderer r;
  r.settings = RenderSettings::lowest();
  r.settings.render_scale = 1.0f;
  RenderOutput out{rt.fbo(), 0, 0, 320, 180, false};
  double render_ms = 0, collect_ms = 0;
  for (auto _ : state) {
    r.render(*world, nullptr, out);
    // The renderer's own figures are read before glFinish, so waiting for the drawing to end adds
    // to the benchmark's time but not to render_ms or collect_ms.
    render_ms += r.stats().cpu_ms;
    collect_ms += r.stats().collect_ms;
    glFinish();
  }
  state.counters["render_ms"] = render_ms / double(std::max<int64_t>(1, state.iterations()));
  state.counters["collect_ms"] = collect_ms / double(std::max<int64_t>(1, state.iterations()));
  state.counters["draws"] = r.stats().draws;
}
BENCHMARK(BM_TwoThousandNodes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
