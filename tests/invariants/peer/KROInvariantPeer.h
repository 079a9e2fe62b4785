#ifndef KROInvariantPeer_h
#define KROInvariantPeer_h
// The peer modeler's STEP reader, for the exchange rows: a file read by it
// and measured (linked into the harness only, never into a library).
#include <string>
#include <vector>

#include "KROMathPoint.h"

namespace kro_invariants {

struct PeerShape {
  bool read = false;
  std::string error;  // why the file was not read
  double volume = 0, area = 0;
  int solids = 0, faces = 0, edges = 0;
  std::vector<KROMathPoint> vertices;
};

// Whether the peer's reader is built into the harness.
bool PeerReaderBuilt();
PeerShape PeerReadStep(const std::string& path);

}  // namespace kro_invariants

#endif
