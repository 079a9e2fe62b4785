// Four-sided faces from chains of existing edges.
#include "KRORectangularSurfRep.h"

#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInclusionOperators.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMassProperties1D.h"
#include "KROPCurve.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"

namespace {

// Callers pass their own __LINE__, so the raised error names the check that failed and not this
// helper. It does not return, so code after a failed check can rely on the condition.
[[noreturn]] void RaiseBadTopology(int line) {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}

// The vertex at the start of the edge along the loop, and at its end.
KROVertex* FirstAlong(KROEdge* e, int o) {
  // A null result stands for an end that has no vertex yet. RunForEdges depends on this to decide
  // where a vertex must be made or shared.
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  return o == 1 ? v0 : v1;
}
// The mirror of FirstAlong: an edge used with orientation 1 ends at its second vertex, and with
// any other value it ends at its first.
KROVertex* LastAlong(KROEdge* e, int o) {
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  return o == 1 ? v1 : v0;
}

// Measures the edge between its two vertices, not over the whole curve. An edge without a curve or
// without vertex parameters counts as 0, so it adds nothing to the sums in CalcSplitLocation. The
// absolute value covers parameters that run downwards.
double EdgeLength(KROEdge* e) {
  KROEdgeCurve* ec = e->GetCurve();
  KROCrvParam a, b;
  if (!ec || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) return 0.0;
  KROMassProperties1D m(ec);
  return std::fabs(m.GetLengthFromParams(a, b));
}

}  // namespace

// ------------------------------------------------------------------ sides

KRORectangularSideData::~KRORectangularSideData() { Clear(); }

// Edges and orientations grow together and are read as pairs by index. The objects of all elements
// go into one flat list, so SplitInTwoAt can match objects to elements only when each call brings
// exactly one object. A side has a single number: 0 may still be replaced, but once it is 2,
// adding an element with 3 or with 0 raises.
void KRORectangularSideData::AddData(KROEdge* edge, int orientation, const KROListPtrKROGeometry& objects,
                                     int16_t number) {
  _edges.Append(edge);
  _orientations.Append(orientation);
  _objects.Append(objects);
  if (_number != 0 && _number != number) RaiseBadTopology(__LINE__);
  _number = number;
}

// Replaces the whole side without comparing the two list lengths. A mismatch shows up at the next
// GetNbElements, which runs Check.
void KRORectangularSideData::SetData(const KROListPtrKROEdge& edges, const KRORawCollint& orientations,
                                     const KROListPtrKROGeometry& objects, int16_t number) {
  _edges = edges;
  _orientations = orientations;
  _objects = objects;
  _number = number;
}

// Empties the lists without deleting the edges they point to. Resetting the number to 0 matters as
// well: it lets the next AddData bring any number, which SplitInTwoAt uses when it refills the
// opposite side.
void KRORectangularSideData::Clear() {
  _edges.RemoveAll();
  _orientations.Size(0);
  _objects.RemoveAll();
  _number = 0;
}

// Callers count elements from 0 while the lists count from 1, hence the shift: index 0 reads
// position 1. The index is not tested here, so it must be below GetNbElements.
void KRORectangularSideData::GetData(int index, KROEdge*& edge, int& orientation) const {
  edge = _edges[index + 1];
  orientation = _orientations[index + 1];
}

// Checks the pairing on each call, so a loop bounded by this count can read both lists at the same
// index.
int KRORectangularSideData::GetNbElements() const {
  Check();
  return _edges.Size();
}

void KRORectangularSideData::Check() const {
  if (_edges.Size() != _orientations.Size()) RaiseBadTopology(__LINE__);
}

// Appends to the caller's list instead of replacing it, which lets FillInJournalForFace gather
// several sides in one list. The number is overwritten, so after several calls only the last
// side's number remains.
void KRORectangularSideData::GetConstructionObjects(KROListPtrKROGeometry& objects, int16_t& number) const {
  objects.Append(_objects);
  number = _number;
}

// Overwrites the number without the agreement test that AddData makes.
void KRORectangularSideData::SetConstructionObjects(const KROListPtrKROGeometry& objects, int16_t number) {
  _objects = objects;
  _number = number;
}

// Drops the origins but keeps the number, the edges and the orientations.
void KRORectangularSideData::CleanConstructionObjects() { _objects.RemoveAll(); }

void KRORectangularSideData::Dump() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  for (int i = 1; i <= _edges.Size(); ++i) {
    KROEdge* e = _edges[i];
    out << "Edge : " << e->GetPersistentTag() << " ori : " << _orientations[i] << "\n";
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    if (v0) out << "Vertex start: " << v0->GetPersistentTag() << "\n";
    else out << "Vertex start: NULL\n";
    if (v1) out << "Vertex end  : " << v1->GetPersistentTag() << "\n";
    else out << "Vertex end  : NULL\n";
  }
  out << "\n";
}

// ------------------------------------------------------------------ representation

KRORectangularSurfRep::KRORectangularSurfRep(KROBody* body, KROSurface* surface, KROPLXJournalList* journal)
    : _body(body), _factory(body ? body->GetFactory() : nullptr), _surface(surface), _journal(journal) {}

// The representation owns its side data but not the body, surface, factory or journal. A side
// object must therefore sit in one representation only, which is why SplitInTwoAt moves pointers
// between the two halves and never shares them.
KRORectangularSurfRep::~KRORectangularSurfRep() {
  for (KRORectangularSideData*& s : _sides) {
    delete s;
    s = nullptr;
  }
}

// Maps a side location to its slot in _sides: 0 and 2 stay, 1 and 3 change places. Slots follow
// the order in which the boundary is walked. Methods that take a location must pass through here,
// while GetSideData and ActivInfoFromSide take the slot directly.
int KRORectangularSurfRep::ConvertLocationToShort(int side) {
  switch (side) {
    case 0:
      return 0;
    case 3:
      return 1;
    case 2:
      return 2;
    case 1:
      return 3;
  }
  RaiseBadTopology(__LINE__);
}

// The index is a slot, not a location, so location 1 is found at index 3. The answer is null when
// nothing has been put in that slot.
KRORectangularSideData* KRORectangularSurfRep::GetSideData(int index) const {
  if (index < 0 || index > 3) RaiseBadTopology(__LINE__);
  return _sides[index];
}

// The side object is made when its first edge arrives. Calls for the same side must come in
// boundary order, because RunForEdges and RunForFace walk the elements as they were added.
void KRORectangularSurfRep::AddSideData(int side, KROEdge* edge, int orientation, const KROListPtrKROGeometry& objects,
                                        int16_t number) {
  const int i = ConvertLocationToShort(side);
  if (!_sides[i]) _sides[i] = new KRORectangularSideData;
  _sides[i]->AddData(edge, orientation, objects, number);
}

// The destructor deletes whatever is in the slot, so the caller gives up ownership of the data.
void KRORectangularSurfRep::SetSideData(int side, KRORectangularSideData* data) {
  _sides[ConvertLocationToShort(side)] = data;
}

// Takes a location, unlike GetSideData, and raises when that side has not been filled. The side's
// number is read but not passed on.
void KRORectangularSurfRep::GetConstructionObjects(int side, KROListPtrKROGeometry& objects) const {
  KRORectangularSideData* s = _sides[ConvertLocationToShort(side)];
  if (!s) RaiseBadTopology(__LINE__);
  int16_t number = 0;
  s->GetConstructionObjects(objects, number);
}

// Only sides flagged here give their construction objects as origins of the face in
// FillInJournalForFace.
void KRORectangularSurfRep::ActivInfoFromSide(int index) {
  if (index < 0 || index > 3) RaiseBadTopology(__LINE__);
  _info[index] = true;
}

void KRORectangularSurfRep::Check() const {
  for (int i = 0; i < 3; ++i)
    if (!_sides[i] || _sides[i]->GetNbElements() == 0) RaiseBadTopology(__LINE__);
}

// Treats the four sides as one closed chain and works in two passes. The first makes consecutive
// edges share a vertex, the second places points on the edge curves and ties them to those
// vertices. The second pass needs the vertices that the first one may have just made.
void KRORectangularSurfRep::RunForEdges() {
  for (KRORectangularSideData* s : _sides)
    if (!s) RaiseBadTopology(__LINE__);
  if (_sides[3]->GetNbElements() == 0) RaiseBadTopology(__LINE__);
  KROEdge* prev = nullptr;
  int prevO = 1;
  // The walk starts from the last element of the last slot, so the first edge of slot 0 is joined
  // to it and the chain closes without a special case.
  _sides[3]->GetData(_sides[3]->GetNbElements() - 1, prev, prevO);
  for (KRORectangularSideData* s : _sides) {
    for (int k = 0; k < s->GetNbElements(); ++k) {
      KROEdge* cur = nullptr;
      int o = 1;
      s->GetData(k, cur, o);
      KROVertex* a = FirstAlong(cur, o);
      KROVertex* b = LastAlong(prev, prevO);
      // Bounding side 1 is the edge's own start and -1 its own end. The current edge is joined
      // where it begins along the chain and the previous one where it ends. With both orientations
      // 1, that is 1 for the current edge and -1 for the previous; a reversed edge swaps its
      // value.
      const int16_t curSide = o == 1 ? 1 : -1, prevSide = prevO == 1 ? -1 : 1;
      if (!a && !b) {
        // Neither edge has a vertex here, so one new vertex bounds both. Its macro point is still
        // empty and receives its points in the second pass.
        KROVertex* v = _body->CreateVertex();
        v->SetGeometry(_factory->CreateMacroPoint(), 1);
        cur->AddBoundingCell(v, curSide);
        prev->AddBoundingCell(v, prevSide);
      } else if (!a) {
        cur->AddBoundingCell(b, curSide);
      } else if (!b) {
        prev->AddBoundingCell(a, prevSide);
      } else if (a != b) {
        // Both ends already have vertices and they differ, so the edges do not follow each other
        // and the chain cannot be closed.
        RaiseBadTopology(__LINE__);
      }
      prev = cur;
      prevO = o;
    }
  }
  for (KRORectangularSideData* s : _sides)
    for (int k = 0; k < s->GetNbElements(); ++k) {
      KROEdge* e = nullptr;
      int o = 1;
      s->GetData(k, e, o);
      KROEdgeCurve* ec = e->GetCurve();
      KROCrvLimits lim;
      ec->GetLimits(lim);
      // The points are made at the limits of the edge curve, so each edge is taken to cover its
      // whole curve, with its start vertex at the low limit and its end vertex at the high one.
      KROPointOnEdgeCurve* low = _factory->CreatePointOnEdgeCurve(ec, lim.GetLow(), ec);
      KROPointOnEdgeCurve* high = _factory->CreatePointOnEdgeCurve(ec, lim.GetHigh(), ec);
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      // Adding the point to the vertex's macro point gathers the representations of one place on
      // several curves. A vertex between two edges gets one point from each of them.
      if (KROMacroPoint* mp = v0 ? dynamic_cast<KROMacroPoint*>(v0->GetPoint()) : nullptr) mp->AddPoint(low);
      if (KROMacroPoint* mp = v1 ? dynamic_cast<KROMacroPoint*>(v1->GetPoint()) : nullptr) mp->AddPoint(high);
      if (v0) v0->SetGeometryOnEdge(e, 1, low);
      if (v1) v1->SetGeometryOnEdge(e, -1, high);
      const KROMathPoint p = low->GetMathPoint(), q = high->GetMathPoint();
      KROPLXOutput::std_out << "Edge " << e->GetPersistentTag() << " de " << p.GetX() << " " << p.GetY() << " "
                            << p.GetZ() << " a " << q.GetX() << " " << q.GetY() << " " << q.GetZ() << "\n";
    }
}

// Builds one face with one loop from the sides in slot order, which must already form a closed
// chain as RunForEdges leaves it. All four slots must be present, though a slot may hold no
// elements.
void KRORectangularSurfRep::RunForFace() {
  for (KRORectangularSideData* s : _sides)
    if (!s) RaiseBadTopology(__LINE__);
  _face = _body->CreateFace();
  _face->SetGeometry(_surface, 1);
  KROLoop* loop = _body->CreateLoop(1);
  _face->AddDomain(loop);
  for (KRORectangularSideData* s : _sides)
    for (int k = 0; k < s->GetNbElements(); ++k) {
      KROEdge* e = nullptr;
      int o = 1;
      s->GetData(k, e, o);
      const int16_t side = o == 1 ? 1 : -1;
      KROEdgeCurve* ec = e->GetCurve();
      KROPCurve* p1 = ec ? ec->GetPCurveOn(_surface) : nullptr;
      // Asks for a second pcurve of the same edge on the surface, as a seam edge has when the
      // surface closes on itself. The two uses of such an edge must take different pcurves.
      KROPCurve* p2 = p1 ? ec->GetPCurveOn(_surface, p1) : nullptr;
      KROPCurve* chosen = p1;
      if (p2) {
        KROSurLimits b1, b2;
        p1->GetParamBox(b1);
        p2->GetParamBox(b2);
        const double u1 = b1.GetUMin(), u2 = b2.GetUMin();
        // The forward use takes the pcurve with the larger lowest first parameter, the reversed
        // use the one with the smaller. With lowest values 0 and 6, orientation 1 takes the one at
        // 6 and orientation -1 the one at 0, whichever was found first.
        if ((side == 1 && u2 > u1) || (side == -1 && u2 < u1)) chosen = p2;
      }
      _face->AddBoundingCell(e, side, loop);
      e->SetGeometryOnFace(_face, side, chosen);
    }
  loop->Done();
  FillInJournalForFace();
}

// Reports the face as a single creation whose origins come from the flagged sides together. Sides
// that are flagged but empty of data are passed over, and side numbers are not used for the face.
void KRORectangularSurfRep::FillInJournalForFace() {
  if (!_journal) return;
  KROListPtrKROGeometry origins;
  for (int i = 0; i < 4; ++i) {
    if (!_info[i] || !_sides[i]) continue;
    int16_t number = 0;
    _sides[i]->GetConstructionObjects(origins, number);
  }
  if (_extruder)
    for (int i = origins.Size(); i >= 1; --i)
      if (dynamic_cast<KROVertex*>(origins[i])) origins.RemovePosition(i);
  KROListPtrKROGeometry news;
  news.Append(_face);
  _journal->Report(KROPLXJournal::Creation, origins, news);
}

// Reports one creation per edge. Every edge of a side gets all the construction objects of that
// side as origins, and the side's number when it is not 0. RunForFace does not call this, so edges
// are reported only on request.
void KRORectangularSurfRep::FillInJournalForEdges() {
  if (!_journal) return;
  for (KRORectangularSideData* s : _sides) {
    if (!s) continue;
    KROListPtrKROGeometry origins;
    int16_t number = 0;
    s->GetConstructionObjects(origins, number);
    for (int k = 0; k < s->GetNbElements(); ++k) {
      KROEdge* e = nullptr;
      int o = 1;
      s->GetData(k, e, o);
      KROListPtrKROGeometry news;
      news.Append(e);
      _journal->Report(KROPLXJournal::Creation, origins, news, number ? new KROPLXJournalInfo(number) : nullptr);
    }
  }
}

// Answers how many leading elements of slot 0 to keep so that their summed length is closest to
// half the side. With lengths 3, 3 and 4 the half is 5 and the distances are 2, 1 and 5; the rise
// at k = 2 returns 2. The answer lies between 1 and n - 1, so both parts get an element.
int KRORectangularSurfRep::CalcSplitLocation() const {
  KRORectangularSideData* s = GetSideData(0);
  const int n = s ? s->GetNbElements() : 0;
  if (n < 2) RaiseBadTopology(__LINE__);
  std::vector<double> lengths;
  double total = 0.0;
  for (int k = 0; k < n; ++k) {
    KROEdge* e = nullptr;
    int o = 1;
    s->GetData(k, e, o);
    lengths.push_back(EdgeLength(e));
    total += lengths.back();
  }
  // Starting above any possible distance keeps the first element from ending the search, so 0 is
  // never returned.
  double sum = 0.0, previous = total + 1.0;
  for (int k = 0; k < n; ++k) {
    sum += lengths[static_cast<size_t>(k)];
    const double d = std::fabs(sum - 0.5 * total);
    if (d > previous) return k;  // additions made (k + 1) minus one
    previous = d;
  }
  // Reached when the distance never grows, for instance when all lengths are 0. One element is
  // still left for the second part.
  return n - 1;
}

// Finds the vertex where the edge begins along the loop, and its parameters on the surface. Unlike
// FirstAlong, it accepts only 1 and -1 as orientation.
void KRORectangularSurfRep::ComputeSurParamForSplitCurve(KROEdge* edge, int orientation, KROSurParam& param,
                                                         KROVertex*& vertex) const {
  if (orientation != 1 && orientation != -1) RaiseBadTopology(__LINE__);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  KROCrvParam a, b;
  edge->GetVerticesParamsOnEdgeCurve(&a, &b);
  vertex = orientation == 1 ? v0 : v1;
  KROEdgeCurve* ec = edge->GetCurve();
  KROPCurve* pc = ec->GetPCurveOn(_surface);
  if (!pc) RaiseBadTopology(__LINE__);
  // The vertex parameter belongs to the edge curve, so it is converted to the pcurve's own
  // parameter before the pcurve is evaluated.
  param = pc->EvalSurParam(ec->GetParamOnCurve(orientation == 1 ? a : b, pc));
}

// Cuts this representation in two along a line of constant first parameter. This one keeps the
// first `count` elements of slot 0, and `created`, handed to the caller, gets the rest. The count
// must leave an element on each side, as the answer of CalcSplitLocation does. Slot 2 must hold
// exactly one edge.
void KRORectangularSurfRep::SplitInTwoAt(int count, KRORectangularSurfRep*& created) {
  KRORectangularSideData* side0 = GetSideData(0);
  if (!side0 || side0->GetNbElements() < 2) RaiseBadTopology(__LINE__);
  const int n = side0->GetNbElements();
  created = new KRORectangularSurfRep(_body, _surface, _journal);
  // 2. Side 0 split after `count` elements.
  KRORectangularSideData* keep = new KRORectangularSideData;
  KRORectangularSideData* rest = new KRORectangularSideData;
  KROListPtrKROGeometry first, second;
  for (int k = 0; k < n; ++k) {
    KROEdge* e = nullptr;
    int o = 1;
    side0->GetData(k, e, o);
    KROListPtrKROGeometry objects;
    // Element k takes the object at position k + 1; elements beyond the end of the list get none.
    // The objects are also collected per half, because they become the origins of the two halves
    // of the opposite edge.
    if (k + 1 <= side0->_objects.Size()) objects.Append(side0->_objects[k + 1]);
    (k < count ? keep : rest)->AddData(e, o, objects, side0->_number);
    (k < count ? first : second).Append(objects);
  }
  const int16_t number0 = side0->_number;
  delete side0;
  _sides[0] = keep;
  created->_sides[0] = rest;
  // 3. The cut from the split point up to the high second parameter.
  KROEdge* firstOfRest = nullptr;
  int o = 1;
  rest->GetData(0, firstOfRest, o);
  KROSurParam uv;
  KROVertex* s = nullptr;
  ComputeSurParamForSplitCurve(firstOfRest, o, uv, s);
  KROSurLimits box;
  _surface->GetLimits(box);
  // For a split point at (0.4, 0) and a highest second parameter of 1, the line runs from (0.4, 0)
  // to (0.4, 1).
  KROPLine* line = _factory->CreatePLine(uv, KROSurParam(uv.GetU(), box.GetVMax(), _surface), _surface);
  KROEdge* c = _body->CreateEdge();
  KROEdgeCurve* cc = _factory->CreateEdgeCurve(line, 1);
  c->SetCurve(cc, 1);
  KROCrvLimits lim;
  cc->GetLimits(lim);
  KROPointOnEdgeCurve* low = _factory->CreatePointOnEdgeCurve(cc, lim.GetLow(), cc);
  KROPointOnEdgeCurve* high = _factory->CreatePointOnEdgeCurve(cc, lim.GetHigh(), cc);
  // The split vertex already exists, so the cut's low point joins its macro point. The far end has
  // no vertex yet and gets a new one below.
  if (KROMacroPoint* mp = dynamic_cast<KROMacroPoint*>(s->GetPoint())) mp->AddPoint(low);
  KROVertex* t = _body->CreateVertex();
  KROMacroPoint* tp = _factory->CreateMacroPoint(high);
  t->SetPoint(tp);
  c->AddBoundingCell(s, 1, nullptr, low);
  c->AddBoundingCell(t, -1, nullptr, high);
  // 4. The opposite side: one edge Q, met once by the cut's end.
  KRORectangularSideData* side2 = GetSideData(2);
  if (!side2 || side2->GetNbElements() != 1) RaiseBadTopology(__LINE__);
  KROEdge* q = nullptr;
  int qo = 1;
  side2->GetData(0, q, qo);
  KROEdgeCurve* qc = q->GetCurve();
  std::unique_ptr<KROInclusionPtCrv> inclusion(
      static_cast<KROInclusionPtCrv*>(CreateInclusion(_factory, tp->GetMathPoint(), qc, qc->GetPCurveOn(_surface),
                                                      _factory->GetResolution(), 0)));
  // The cut must end on the opposite edge's curve at exactly one place within the resolution; none
  // or several would leave the split undefined.
  if (inclusion->GetNumberOfSolutions() != 1) RaiseBadTopology(__LINE__);
  inclusion->Beginning();
  inclusion->NextSolution();
  KROPointOnEdgeCurve* onQ = inclusion->GetPointOnEdgeCurve();
  // The far vertex now has a point on the cut and one on the opposite curve, so it can bound edges
  // on both.
  tp->AddPoint(onQ);
  // 5. Q replaced by two edges on its curve.
  int16_t qOrient = 1;
  q->GetCurve(&qOrient);
  KROVertex *q0 = nullptr, *q1 = nullptr;
  q->GetVertices(&q0, &q1);
  KROPointOnEdgeCurve *qs = nullptr, *qe = nullptr;
  q->GetVerticesPointsOnEdgeCurve(&qs, &qe);
  KROEdge* e1 = _body->CreateEdge();
  // Both halves keep the curve and the orientation of Q, and Q's own end points are reused, so
  // they run as Q did: e1 from its start to the cut, e2 from the cut to its end.
  e1->SetCurve(qc, qOrient);
  if (q0) e1->AddBoundingCell(q0, 1, nullptr, qs);
  e1->AddBoundingCell(t, -1, nullptr, onQ);
  KROEdge* e2 = _body->CreateEdge();
  e2->SetCurve(qc, qOrient);
  e2->AddBoundingCell(t, 1, nullptr, onQ);
  if (q1) e2->AddBoundingCell(q1, -1, nullptr, qe);
  // Besides dropping Q, this resets the side's number, without which adding an element with number
  // 2 could raise.
  side2->Clear();
  side2->AddData(e1, qo, first, 2);
  KRORectangularSideData* image = new KRORectangularSideData;
  image->AddData(e2, qo, second, 2);
  created->_sides[2] = image;
  // 6. Sides 1 and 3 with the cut.
  KRORectangularSideData* side1 = _sides[1];
  if (side1) side1->CleanConstructionObjects();
  // The old slot 1 moves to the new representation, and the cut takes its place here. The pointer
  // is moved, so each side object still has one owner.
  created->_sides[1] = side1;
  KRORectangularSideData* cutOfNew = new KRORectangularSideData;
  // The new part's boundary comes back down the cut to the split point, hence -1; this part goes
  // up it, hence 1. Having no objects and number 0, the cut is reported without origins or
  // information.
  cutOfNew->AddData(c, -1, KROListPtrKROGeometry(), 0);
  created->_sides[3] = cutOfNew;
  if (_sides[3]) _sides[3]->CleanConstructionObjects();
  KRORectangularSideData* cutOfThis = new KRORectangularSideData;
  cutOfThis->AddData(c, 1, KROListPtrKROGeometry(), 0);
  _sides[1] = cutOfThis;
  (void)number0;
}

// Sides are printed in slot order and numbered from 1, so the first heading is slot 0. An empty
// slot prints only its heading.
void KRORectangularSurfRep::Dump() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << "\n";
  for (int i = 0; i < 4; ++i) {
    out << "Cote numero " << (i + 1) << "\n";
    if (_sides[i]) _sides[i]->Dump();
  }
}
