// Squad battle: sub-steps and operations that the step calls in its fixed order
// but whose rules are not written yet (timed events and the storm, the flood,
// monsters, attacks in flight, delayed blasts, pick-ups, chests, caches,
// clean-up with knock-outs and busts, captains, hero spells, loot drops), and
// the two player actions of spells and captain powers. Each body here only
// keeps the step running; the rules replace this file. A clean-up that takes
// units out of their lists passes each one to _retire.
#include "sim/sim.hpp"

namespace qv {

void Sim::_timed_events(double) {}
void Sim::_flood(double) {}
void Sim::_update_monster(Unit&, double) {}
void Sim::_update_projs(double) {}
void Sim::_update_delayed(double) {}
void Sim::_update_pickups(double) {}
void Sim::_update_chests(double) {}
void Sim::_update_caches(double) {}
void Sim::_cleanup(double) {}
void Sim::_elect_captains(Squad&) {}
void Sim::_drop_lost_heroes(Squad&) {}
Sim::PickupRef Sim::_drop(std::string_view, int, Vec2, double, double) { return nullptr; }
// Replaceable player actions: the vtable needs a body.
void Sim::cast(int, int) {}
void Sim::use_power(int, Vec2, int) {}

}  // namespace qv
