// The settings' contact tab: writing to support and reading its answers.
#include <cstdint>
#include <string>

#include "core/format.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Day and month of a count of days since 1970-01-01 (the proleptic Gregorian calendar).
std::pair<int, int> day_month(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {d, m};
}

}  // namespace

std::string MenuUi::_news_date(int64_t unix_time) {
  const int64_t t = unix_time + int64_t(Profile::DAY_OFFSET_HOURS) * 3600;
  const int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  const auto [d, m] = day_month(days);
  return qv::format("%d/%d", int64_t(d), int64_t(m));
}

void MenuUi::_draw_contact(Canvas&, const Rect&) {}

}  // namespace qv
