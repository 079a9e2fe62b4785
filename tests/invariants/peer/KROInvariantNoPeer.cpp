// Built in place of the peer's reader when the peer's data exchange is not
// installed: the exchange rows' peer checks are then left out.
#include "KROInvariantPeer.h"

namespace kro_invariants {

bool PeerReaderBuilt() { return false; }

PeerShape PeerReadStep(const std::string&) {
  PeerShape out;
  out.error = "the peer's STEP reader is not built";
  return out;
}

}  // namespace kro_invariants
