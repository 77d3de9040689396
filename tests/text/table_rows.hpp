#pragma once
// How many rows the whole text table holds. The test that pins the count and
// the tests that wait for the whole table read this one number: a row added
// or lost is one change here.
#include <cstddef>

namespace qv::texttest {

constexpr size_t kTableRows = 1397;

}  // namespace qv::texttest
