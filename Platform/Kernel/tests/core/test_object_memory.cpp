// The memory of a factory's objects: objects of every size keep their data
// while others of the factory are removed, reclaimed and made again in their
// place, a creation that raises loses nothing, and factories used on two
// threads at once keep their objects apart.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFactoryFailure.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROPlane.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

struct Factory {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  ~Factory() {
    if (f) PLXCloseRootContainer(f);
  }
  void Close() {
    PLXCloseRootContainer(f);
    f = nullptr;
  }
};

// One object made from a number and the check that it still holds what it
// was made with: objects of several kinds and sizes (points, curves, edge
// curves, surfaces, bodies with cells and a wire).
struct Made {
  KROGeometry* object;
  std::function<bool()> holds;
};

Made Make(KROGeoFactory* f, int i) {
  const double x = i, res = f->GetResolution(0);
  switch (i % 5) {
    case 0: {
      KROCartesianPoint* p = f->CreateCartesianPoint(KROMathPoint(x, 2 * x, -x));
      return {p, [p, x] { return p->GetMathPoint().DistanceTo(KROMathPoint(x, 2 * x, -x)) == 0.0; }};
    }
    case 1: {
      KROLine* l = f->CreateLine(KROMathPoint(x, 0, 0), KROMathPoint(x, 1, 0));
      return {l, [l, x, res] {
                KROCrvLimits lim;
                l->GetLimits(lim);
                return l->EvalPoint(lim.GetLowValue()).DistanceTo(KROMathPoint(x, 0, 0)) <= res &&
                       l->EvalPoint(lim.GetHighValue()).DistanceTo(KROMathPoint(x, 1, 0)) <= res;
              }};
    }
    case 2: {
      KROCircle* c = f->CreateCircle(KROMathAxis(), 1.0 + x, 0.0, 1.0);
      return {c, [c, x] { return c->GetRadius() == 1.0 + x; }};
    }
    case 3: {
      KROLine* l = f->CreateLine(KROMathPoint(0, x, 0), KROMathPoint(0, x, 1));
      KROEdgeCurve* e = f->CreateEdgeCurve(l, 1);
      return {e, [e, l] { return e->GetReferenceCurve() == l && e->GetNbCurves() == 1; }};
    }
    default: {
      KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, x), KROMathVector(0, 0, 1));
      const KROMathPoint corner = plane->EvalPoint(0.0, 0.0);
      KROBody* body = f->CreateBody();
      KROWire* wire = body->CreateWire();
      body->AddDomain(wire);
      KROEdge* edge = body->CreateEdge();
      edge->SetCurve(f->CreateEdgeCurve(f->CreateLine(KROMathPoint(x, 0, 0), KROMathPoint(x, 0, 1)), 1), 1);
      wire->AddCell(edge, 1);
      KROVertex* v = body->CreateVertex();
      edge->AddBoundingCell(v, 1, nullptr, nullptr);
      return {body, [f, body, edge, v, plane, corner, x] {
                KROListPtrKROCell cells;
                body->GetAllCells(cells);
                return f->IsValidObject(plane) && plane->EvalPoint(0.0, 0.0).DistanceTo(corner) == 0.0 && cells.Size() == 2 &&
                       cells.Locate(edge) > 0 && cells.Locate(v) > 0 && edge->GetCurve() &&
                       edge->GetCurve()->GetReferenceCurve()->EvalPoint(0.0).GetX() == x;
              }};
    }
  }
}

// Rounds of making, removing every third object and reclaiming: the live
// objects all hold their data and are valid, the removed ones are not.
void Churn(KROGeoFactory* f, int first, int rounds, std::vector<Made>& live) {
  int n = first;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 300; ++k) live.push_back(Make(f, n++));
    std::vector<Made> kept;
    for (size_t k = 0; k < live.size(); ++k) {
      if (k % 3 == 1)
        f->Remove(live[k].object, 0);
      else
        kept.push_back(live[k]);
    }
    live.swap(kept);
    f->ReclaimRemoved();
  }
}

bool AllHold(KROGeoFactory* f, const std::vector<Made>& live) {
  for (const Made& m : live)
    if (!f->IsValidObject(m.object) || !m.holds()) return false;
  return true;
}

}  // namespace

TEST(ObjectMemory, ObjectsKeepTheirDataWhileOthersAreRemovedReclaimedAndMadeAgain) {
  Factory h;
  std::vector<Made> live;
  Churn(h.f, 0, 12, live);
  ASSERT_FALSE(live.empty());
  EXPECT_TRUE(AllHold(h.f, live));
  // Objects of a second factory made between, and that factory closed:
  // the first one's objects are untouched.
  Factory other;
  std::vector<Made> theirs;
  Churn(other.f, 100000, 3, theirs);
  EXPECT_TRUE(AllHold(other.f, theirs));
  other.Close();
  EXPECT_TRUE(AllHold(h.f, live));
  Churn(h.f, 200000, 2, live);
  EXPECT_TRUE(AllHold(h.f, live));
}

TEST(ObjectMemory, ACreationThatRaisesLosesNothingAndTheNextOneWorks) {
  Factory h;
  std::vector<Made> live;
  for (int i = 0; i < 500; ++i) {
    KROFactoryRaiseAtCreation(h.f, 1);
    const int before = h.f->GetNbObjects();
    std::string key;
    KRO_TRY { Make(h.f, i); }
    KRO_CATCH(KROGeoObIntError, e) { key = e->GetMsgId(); }
    KRO_ENDTRY
    ASSERT_EQ(key, "GeoObIntForcedFailure");
    ASSERT_EQ(h.f->GetNbObjects(), before);
    live.push_back(Make(h.f, i));
  }
  EXPECT_TRUE(AllHold(h.f, live));
}

TEST(ObjectMemory, FactoriesOnTwoThreadsKeepTheirObjectsApart) {
  Factory a, b;
  std::vector<Made> inA, inB;
  bool heldA = false, heldB = false;
  std::thread ta([&] {
    Churn(a.f, 0, 10, inA);
    heldA = AllHold(a.f, inA);
  });
  std::thread tb([&] {
    Churn(b.f, 50000, 10, inB);
    heldB = AllHold(b.f, inB);
    b.Close();
  });
  ta.join();
  tb.join();
  EXPECT_TRUE(heldA);
  EXPECT_TRUE(heldB);
  EXPECT_TRUE(AllHold(a.f, inA));
}
