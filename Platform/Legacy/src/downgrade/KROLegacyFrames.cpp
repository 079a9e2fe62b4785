// Sets of isolated points and wireframes: the members of an older solid
// that holds no matter.
#include <cmath>
#include <set>
#include <vector>

#include "KRODowngradeRoutines.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"
#include "store/KROLegacyWorkAreas.h"
#include "KROLegacyTypes.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// Adds a new element to the store once it passes the store's checks.
int32_t Add(ModelStore& store, Element candidate, int32_t& element, int32_t& error) {
  // An element's number is its place in the store counted from 1, so with 7 elements stored the
  // new one becomes 8. Nothing may be added between this line and the push below, or number and
  // place would part.
  candidate.number = static_cast<int32_t>(store.elements.size()) + 1;
  candidate.workspace = store.currentWorkspace;
  // The check comes before the push, so a refused candidate leaves the store as it was and the
  // caller's element at the 0 set on entry.
  if (int32_t e = kro_legacy::ValidateElement(store, candidate, store.tolerances[0])) return error = e;
  store.elements.push_back(std::move(candidate));
  element = store.elements.back().number;
  return error = KROLegacyOk;
}

// The start and end of an edge of a wireframe in its sense: a 3D curve's
// own ends, or those of the curve an edge holds.
int32_t Ends(NOVRAModel* model, int32_t edge, int32_t sense, double ends[2][3]) {
  int32_t error = 0;
  const Element* e = kro_legacy::FindElement(model, edge, error);
  if (!e) return error;
  // A curve given directly stands for itself; for an edge use, gscted replaces it with the curve
  // to evaluate.
  int32_t curve = edge;
  if (e->type == KROLegacyEdgeUse) {
    int32_t existing = 0;
    if (gscted(model, edge, curve, existing, error)) return error;
  }
  double range[2];
  // With both output pointers null this call just fetches the parameter range. A record size error
  // is reported as a wrong type here.
  if (KROLegacyCurveEval(model, curve, 0, nullptr, nullptr, range, error))
    return error == KROLegacyErrWrongType || error == KROLegacyErrRecordSize ? KROLegacyErrWrongType : error;
  // Sense 1 evaluates range[0] then range[1], sense -1 the reverse, so ends[0] is where the wire
  // enters the edge and ends[1] where it leaves.
  for (int k = 0; k < 2; ++k)
    if (KROLegacyCurveEval(model, curve, range[sense > 0 ? k : 1 - k], ends[k], nullptr, nullptr, error))
      return error;
  return KROLegacyOk;
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int32_t crefr0(NOVRAModel* model, int32_t count, const int32_t* points, int32_t& element, int32_t& error) {
  element = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  if (count < 1 || !points) return error = KROLegacyErrArgument;
  std::set<int32_t> seen;
  // A repeated number is refused: 4, 7, 4 fails at the third insert.
  for (int32_t i = 0; i < count; ++i)
    if (!seen.insert(points[i]).second) return error = KROLegacyErrArgument;
  Element e;
  e.type = e.userType = KROLegacySolidPart;
  e.subtype = e.userSubtype = KROLegacyPointSetSubtype;
  // The point numbers go into the links alone and the record stays empty; they are not looked up
  // here before Add validates the candidate.
  e.links.assign(points, points + count);
  return Add(*store, std::move(e), element, error);
}

int32_t crefr1(NOVRAModel* model, int32_t wireCount, const int32_t* edgeCounts, int32_t total, const int32_t* edges,
               unsigned char, const int32_t* senses, int32_t& element, int32_t& error) {
  element = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  if (wireCount < 1 || !edgeCounts || total < 1 || !edges || !senses) return error = KROLegacyErrArgument;
  // Summed in 64 bits so that large counts cannot wrap round to a false match with total.
  int64_t sum = 0;
  for (int32_t i = 0; i < wireCount; ++i) {
    if (edgeCounts[i] < 1) return error = KROLegacyErrArgument;
    sum += edgeCounts[i];
  }
  // The walk below indexes edges and senses by these counts with no bound of its own, so it relies
  // on this equality.
  if (sum != total) return error = KROLegacyErrArgument;
  for (int32_t i = 0; i < total; ++i)
    if (senses[i] != 1 && senses[i] != -1) return error = KROLegacyErrArgument;
  // Each wire's edges run end to start.
  const double tolerance = store->tolerances[0];
  // Runs on across the wires, since edges and senses are flat arrays.
  int32_t at = 0;
  for (int32_t w = 0; w < wireCount; ++w) {
    double previous[3] = {0, 0, 0};
    for (int32_t i = 0; i < edgeCounts[w]; ++i, ++at) {
      double ends[2][3];
      if (int32_t err = Ends(model, edges[at], senses[at], ends)) return error = err;
      // The first edge of a wire has nothing to meet, and the last end is not compared with the
      // first start, so open wires are accepted. A gap equal to the tolerance still passes.
      if (i > 0 && Distance(previous, ends[0]) > tolerance) return error = KROLegacyErrArgument;
      for (int k = 0; k < 3; ++k) previous[k] = ends[1][k];
    }
  }
  Element e;
  e.type = e.userType = KROLegacySolidPart;
  e.subtype = e.userSubtype = KROLegacyWireframeSubtype;
  // Wires of 2 and 1 edges with senses 1, -1, 1 give the record 2, 2, 1, 1, -1, 1 beside three
  // links; expfr1 relies on this order.
  e.record.push_back(wireCount);
  e.record.insert(e.record.end(), edgeCounts, edgeCounts + wireCount);
  e.record.insert(e.record.end(), senses, senses + total);
  e.links.assign(edges, edges + total);
  return Add(*store, std::move(e), element, error);
}

// Unpacks what crefr1 stored, from the current store, into one list: for each wire its edge count,
// then an edge and sense pair per edge. Links 11, 12, 13 in wires of 2 and 1 with senses 1, -1, 1
// give 2, 11, 1, 12, -1, 1, 13, 1.
int32_t expfr1(int32_t element, int32_t& wires, KROLegacyWorkArea& area, int32_t& error) {
  wires = 0;
  ModelStore* store = kro_legacy::Current();
  if (!store) return error = KROLegacyErrNoModel;
  const Element* e = store->Find(element);
  if (!e) return error = store->Check(element);
  if (e->type != KROLegacySolidPart || e->subtype != KROLegacyWireframeSubtype) return error = KROLegacyErrWrongType;
  // The record: the wire count, the edges per wire, one sense per edge.
  const std::vector<double>& r = e->record;
  // The negated comparison also refuses NaN, and the upper bound keeps the conversion to size_t in
  // range.
  if (r.empty() || !(r[0] >= 1) || r[0] > static_cast<double>(r.size())) return error = KROLegacyErrRecordSize;
  const size_t count = static_cast<size_t>(r[0]);
  // Once the size matches exactly, the reads of counts and senses below stay inside the record.
  if (r.size() != 1 + count + e->links.size()) return error = KROLegacyErrRecordSize;
  std::vector<int32_t> values;
  size_t at = 0;
  for (size_t w = 0; w < count; ++w) {
    const double edges = r[1 + w];
    // Bounded by the links not yet taken, so a count too large for its wire cannot carry at past
    // the end.
    if (!(edges >= 1) || edges > static_cast<double>(e->links.size() - at)) return error = KROLegacyErrRecordSize;
    values.push_back(static_cast<int32_t>(edges));
    for (size_t i = 0; i < static_cast<size_t>(edges); ++i, ++at) {
      const double sense = r[1 + count + at];
      if (sense != 1 && sense != -1) return error = KROLegacyErrRecordSize;
      values.push_back(e->links[at]);
      values.push_back(static_cast<int32_t>(sense));
    }
  }
  // Counts that add up to fewer edges than there are links are refused too.
  if (at != e->links.size()) return error = KROLegacyErrRecordSize;
  // Both results are set after the whole record has passed, so a failure leaves wires at 0 and
  // area untouched.
  wires = static_cast<int32_t>(count);
  area = kro_legacy::NewIntegerArea(values);
  return error = KROLegacyOk;
}
