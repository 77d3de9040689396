// arrows: checks the tree's includes against its arrows table (ARROWS at the
// root); see --help.
#include <iostream>
#include <string>
#include <vector>

#include "tools/arrows/arrows.hpp"

int main(int argc, char** argv) {
  return qv::arrows::run(std::vector<std::string>(argv + 1, argv + argc), std::cout);
}
