// The face uses of an older edge, read from its record's chain 124.
#include "KROZimEdgeUses.h"

#include <vector>

#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimTopErrors.h"
#include "KROZimTopGeometry.h"
#include "NOVRAModel.h"

namespace {

// Older access on for the guard's life, the element's model current.
class OlderAccess {
 public:
  // Access is switched on even when no entity is found, so that the switch-off in the destructor
  // has its counterpart. Callers test Entity() before they read anything.
  OlderAccess(int32_t model, int32_t element) {
    NOVRAModel* m = NOVRAModel::FromNumber(model);
    _entity = m ? m->EntityFromJele(element) : nullptr;
    if (_entity) _entity->MakeCurrent();
    autfon();
  }
  ~OlderAccess() { autfof(); }
  OlderAccess(const OlderAccess&) = delete;
  OlderAccess& operator=(const OlderAccess&) = delete;
  NOVRAEntity* Entity() const { return _entity; }

 private:
  NOVRAEntity* _entity = nullptr;
};

// Reads the uses under an open access.
std::vector<KROZimEdgeUse> ReadUses(int32_t edge) {
  int32_t record = 0, type = 0, subtype = 0;
  // Passing 0 as the previous member asks for the first one in the chain. That member must have a
  // type within the inclusive range of edge records.
  if (lecchn(122, edge, 0, record) != 0 || lectyp(record, type, subtype) != 0 || type < KROLegacyEdgeRecord ||
      type > KROLegacyEdgeRecordLast)
    KROZimRaiseTopologyError(KROZimErrNoEdgeRecord);
  int32_t size = 0;
  if (recchn(record, 124, size) != 0) KROZimRaiseTopologyError(KROZimErrUses);
  std::vector<KROZimEdgeUse> uses;
  int32_t previous = 0, next = 0;
  // The ring holds size members, the record among them: one step more
  // comes back to the record.
  for (int32_t step = 0; step <= size; ++step) {
    const int32_t word = lecchn(124, record, previous, next);
    // The return to the record is tested before the status word, so closing the ring ends the walk
    // normally whatever the word says.
    if (next == record) break;
    if (word != 0) KROZimRaiseTopologyError(KROZimErrUses);
    // Members of other types may sit in the same ring and are passed over without an error.
    if (lectyp(next, type, subtype) == 0 && type == KROLegacyEdgeUse) {
      KROZimEdgeUse use;
      use.use = next;
      int32_t kind = 0;
      recfon(next, use.support, kind);
      uses.push_back(use);
    }
    previous = next;
  }
  // The walk must have come back to the record, not merely run out of steps, and must have met two
  // uses. An edge with one use or with three raises here.
  if (next != record || uses.size() != 2) KROZimRaiseTopologyError(KROZimErrUses);
  return uses;
}

}  // namespace

std::vector<KROZimEdgeUse> KROZimEdgeFaceUses(int32_t model, int32_t edge) {
  OlderAccess access(model, edge);
  if (!access.Entity()) KROZimRaiseTopologyError(KROZimErrNoEdgeRecord);
  return ReadUses(edge);
}

// The face is matched through its support, not its own number, because ReadUses keeps the support
// of each use. If both uses have that support, the first in chain order is returned. A face whose
// support cannot be read raises the same error as a face the edge does not touch.
int32_t KROZimEdgeUseOnFace(int32_t model, int32_t edge, int32_t face) {
  OlderAccess access(model, edge);
  if (!access.Entity()) KROZimRaiseTopologyError(KROZimErrNoEdgeRecord);
  const std::vector<KROZimEdgeUse> uses = ReadUses(edge);
  int32_t support = 0, kind = 0;
  if (recfon(face, support, kind) == 0)
    for (const KROZimEdgeUse& u : uses)
      if (u.support == support) return u.use;
  KROZimRaiseTopologyError(KROZimErrUses);
}

// Three tests are tried in turn and the first to succeed settles the answer: a non-empty chain 124
// behind the element, the wire component datum, then a non-zero kind from girtps. A missing
// element gives 0 and does not raise.
int KROZimIsEdgeElement(int32_t model, int32_t element) {
  OlderAccess access(model, element);
  if (!access.Entity()) return 0;
  int32_t record = 0, first = 0, error = 0;
  giucnz(element, record, error);
  if (lecchn(122, record, 0, first) == 0) {
    int32_t member = 0;
    // An empty chain gives back its own head, so only a different member counts as a use.
    if (lecchn(124, first, 0, member) == 0 && member != first) return 1;
  }
  double mark = 0;
  if (access.Entity()->adressDatb(KROLegacyDatumWireComponent, mark) == 0 && mark == 1.0) return 1;
  int32_t kind = 0;
  NOVRAModel* m = access.Entity()->GetModel();
  return girtps(m, element, kind, error) == 0 && kind != 0 ? 1 : 0;
}

int KROZimEdgePreCond(NOVRAPlug* plug) {
  return plug ? KROZimIsEdgeElement(plug->GetNOVRAMnum(), plug->GetNOVRAJele()) : 0;
}

// The centre is written only on the paths that succeed, so it keeps its former values when an
// error is raised.
void KROZimEdgeCentre(int32_t model, int32_t edge, double centre[3]) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m || !m->EntityFromJele(edge)) KROZimRaiseTopologyError(KROZimErrNoGeometry);
  int32_t type = 0, error = 0;
  std::vector<double> record;
  if (girmat(m, edge, type, record, error) != 0 || error != 0) KROZimRaiseTopologyError(KROZimErrNoGeometry);
  const size_t size = record.size();
  // The centre point is held in entries 9 to 11, hence the minimum of 12 values.
  if ((type == KROLegacyCircle || type == KROLegacyEllipse) && size >= 12) {
    for (int k = 0; k < 3; ++k) centre[k] = record[static_cast<size_t>(9 + k)];
    return;
  }
  if (type == KROLegacyLine && size >= 8) {
    // Entries 0 and 1 are the parameter limits, 2 to 4 the direction and 5 to 7 the origin. With
    // limits 0 and 10, direction (1, 0, 0) and origin (2, 3, 0), t is 5 and the centre is (7, 3,
    // 0).
    const double t = 0.5 * (record[0] + record[1]);
    for (int k = 0; k < 3; ++k) centre[k] = record[static_cast<size_t>(5 + k)] + t * record[static_cast<size_t>(2 + k)];
    return;
  }
  if ((type == KROLegacyPolynomialCurve || type == KROLegacyParabola || type == KROLegacyHyperbola) && size >= 2) {
    const double arcs = record[0], degree = record[1];
    // Both numbers are compared with the record size while still doubles, so the conversions below
    // cannot go out of range. A NaN fails these comparisons too.
    if (arcs >= 1 && degree >= 0 && arcs <= static_cast<double>(size) && degree <= static_cast<double>(size)) {
      const size_t n = static_cast<size_t>(arcs), d = static_cast<size_t>(degree);
      // The record must be exactly two header values plus three coordinates for each coefficient
      // of each arc. Two arcs of degree 3 need 2 + 2 * 4 * 3 = 26 values.
      if (size == 2 + n * (d + 1) * 3) {
        // The point at half the arc count: the middle arc's start when the
        // count is even, the middle of the middle arc when it is odd.
        const size_t arc = n / 2 < n ? n / 2 : n - 1;
        // The parameter is local to the chosen arc. Three arcs give arc 1 and u = 0.5, while four
        // arcs give arc 2 and u = 0.
        const double u = 0.5 * static_cast<double>(n) - static_cast<double>(arc);
        const double* c = record.data() + 2 + arc * (d + 1) * 3;
        for (int k = 0; k < 3; ++k) {
          double value = 0;
          // Horner's scheme from the highest power down, with x, y and z interleaved for each
          // power. For coefficients 1, 2, 4 and u = 0.5 the value goes 4, 4, 3.
          for (size_t p = d + 1; p-- > 0;) value = value * u + c[p * 3 + static_cast<size_t>(k)];
          centre[k] = value;
        }
        return;
      }
    }
  }
  KROZimRaiseTopologyError(KROZimErrNoGeometry);
}
