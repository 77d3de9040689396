// Operations of the root whose bodies are still to come; each moves to its
// own file when it is built.
#include "app/app.hpp"
#include "net/net_client.hpp"

namespace qv {

}  // namespace qv
