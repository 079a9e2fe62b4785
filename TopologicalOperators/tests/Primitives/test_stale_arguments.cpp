// Stale object arguments: an object is removed, a thousand objects of its
// kind are made, and every path that takes such an object is called with the
// stale pointer. The call is refused with the kernel's "GeoObInRemoved"
// (converted to the operators' own class inside operators), no new object
// has the removed address, and the new objects are untouched.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeOperator.h"
#include "KROFaceOperator.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertexOperator.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireTools.h"

using namespace kro_fixtures;

namespace {

// The planes made below lie at z = 0.001 * i with i up to 1000, so they stay within this box's z
// range of -1 to 1.
const KROMathBox kBox(-1, 1, -1, 1, -1, 1);

// A new object of a kind, and what to remove to make it stale (itself, or
// the body that holds it).
struct Made {
  // The object is what a path receives as its argument, while the owner is what gets passed to
  // Remove. They differ only for a face, which goes away with its body.
  KROGeometry* object;
  KROGeometry* owner;
};
Made NewPoint(KROGeoFactory* f, int i) {
  KROGeometry* g = f->CreateCartesianPoint(KROMathPoint(i, 0.5, 0));
  return {g, g};
}
Made NewLine(KROGeoFactory* f, int i) {
  KROGeometry* g = f->CreateLine(KROMathPoint(0, i, 0), KROMathPoint(1, i, 0));
  return {g, g};
}
Made NewPlane(KROGeoFactory* f, int i) {
  KROGeometry* g = f->CreatePlane(KROMathPoint(0, 0, 0.001 * i), KROMathVector(0, 0, 1));
  return {g, g};
}
Made NewWireBody(KROGeoFactory* f, int i) {
  KROGeometry* g = MakePolyline(f, {KROMathPoint(0, i, 0), KROMathPoint(1, i, 0)});
  return {g, g};
}
// The face is a cell of the skin body, so the body is returned as owner and removing it is what
// makes the face pointer stale.
Made NewPlanarFace(KROGeoFactory* f, int i) {
  KROBody* body = MakePlanarSkin(f, KROMathPoint(0, 0, 0.001 * i), KROMathVector(0, 0, 1), kBox);
  return {body->GetDomain(1)->GetCell(1), body};
}
// Expects a body whose first domain is a wire, as NewWireBody makes; the cast result is used
// without a null test. Null is passed for the end vertex because just the start is wanted.
KROVertex* StartVertex(KROGeometry* wireBody) {
  KROWire* wire = dynamic_cast<KROWire*>(static_cast<KROBody*>(wireBody)->GetDomain(1));
  KROVertex* start = nullptr;
  static_cast<KROEdge*>(wire->GetCell(1))->GetVertices(&start, nullptr);
  return start;
}

template <class T>
T* As(KROGeometry* g) {
  // A static_cast does not read the object, which matters because the pointer may be stale; a
  // dynamic_cast would look into the removed object. Nothing checks the type, so each path must
  // ask for the kind its make function creates.
  return static_cast<T*>(g);
}

// What a path does with the stale object: `live` is a fresh object of the
// same kind, `stale` the removed one.
struct Path {
  const char* name;
  std::function<Made(KROGeoFactory*, int)> make;
  // The live object lets a path fill its other arguments with valid ones, so that the stale
  // pointer is the one cause of the refusal.
  std::function<void(KROGeoFactory*, KROGeometry* stale, KROGeometry* live)> call;
  const char* errorClass;
};

}  // namespace

TEST(StaleArguments, EveryPathRefusesARemovedObjectAfterAThousandNewOnes) {
  const Path paths[] = {
      {"macro point of a removed point", NewPoint,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) { f->CreateMacroPoint(As<KROPoint>(s)); }, "KROGeoObInError"},
      {"removed point added to a macro point", NewPoint,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) {
         // The macro point exists before the refused call, so it is removed on the error path.
         // Otherwise the object count would be one higher than before and the test would fail; the
         // rethrow still hands the error to CatchError.
         KROMacroPoint* m = f->CreateMacroPoint();
         KRO_TRY { m->AddPoint(As<KROPoint>(s)); }
         KRO_CATCH_ALL {
           f->Remove(m, 0);
           KRO_RETHROW;
         }
         KRO_ENDTRY
       },
       "KROGeoObInError"},
      {"vertex operator", NewPoint,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) { KROVertexOperator(f, As<KROPoint>(s)).Run(); },
       "KROTopOpInError"},
      {"edge operator", NewLine,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) {
         CapturedStreams quiet;
         KROEdgeOperator(f, As<KROCurve>(s)).Run();
       },
       "KROTopOpInError"},
      {"wire operator", NewLine,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) {
         CapturedStreams quiet;
         KROWireOperator(f, As<KROCurve>(s)).Run();
       },
       "KROTopOpInError"},
      {"face of a plane in a box", NewPlane,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) {
         CapturedStreams quiet;
         KROFaceOperator(f, As<KROPlane>(s), kBox).Run();
       },
       "KROTopOpInError"},
      {"skin of a plane in a box", NewPlane,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) { KROSkinOperator(f, As<KROPlane>(s), kBox).Run(); },
       "KROTopOpInError"},
      {"target body of a wire", NewWireBody,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) {
         CapturedStreams quiet;
         // This line is a valid curve, so the removed target body is the sole bad argument. It is
         // removed again on error to keep the object count unchanged.
         KROLine* line = f->CreateLine(KROMathPoint(0, 0, 5), KROMathPoint(1, 0, 5));
         KRO_TRY { KROWireOperator(f, line, As<KROBody>(s)).Run(); }
         KRO_CATCH_ALL {
           f->Remove(line, 0);
           KRO_RETHROW;
         }
         KRO_ENDTRY
       },
       "KROTopOpInError"},
      {"wire tools on a removed body", NewWireBody,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry* live) {
         // The start vertex comes from a live body and the curve is the object with tag 1, leaving
         // the removed body as the only stale argument.
         KROWireTools(f, As<KROBody>(s), StartVertex(live), As<KROCurve>(f->GetObjectByTag(1))).Run();
       },
       "KROTopOpInError"},
      {"pyramid over a removed face", NewPlanarFace,
       [](KROGeoFactory* f, KROGeometry* s, KROGeometry*) {
         CapturedStreams quiet;
         // No Run follows here: the refusal has to come from the constructor itself.
         KROSolidPyramid(f, As<KROFace>(s), KROMathPoint(0, 0, 3));
       },
       "KROTopOpInError"},
      {"mass properties of a removed body", NewWireBody,
       [](KROGeoFactory*, KROGeometry* s, KROGeometry*) {
         std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(As<KROBody>(s)));
       },
       "KROTopOpInError"},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    FactoryScope f;
    // Must remain the first object made in the factory, because the wire tools path fetches it by
    // tag 1.
    f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 1));  // tag 1: a curve for the wire tools
    // Index 0 is reserved for the object to be removed; the new ones use 1 to 1000, so none of
    // them repeats its geometry.
    const Made made = p.make(f, 0);
    KROGeometry* stale = made.object;
    KROGeometry* gone = made.owner;
    ASSERT_EQ(f.Get()->Remove(gone, 0), 1);
    std::vector<KROGeometry*> fresh;
    for (int i = 1; i <= 1000; ++i) fresh.push_back(p.make(f, i).object);
    const std::set<KROGeometry*> addresses(fresh.begin(), fresh.end());
    ASSERT_EQ(addresses.count(stale), 0u);
    ASSERT_EQ(addresses.count(gone), 0u);
    // Counted after the removal and the thousand creations, so a difference can only come from the
    // call under test.
    const int before = f.Get()->GetNbObjects();
    const CaughtError e = CatchError([&] { p.call(f, stale, fresh.back()); });
    EXPECT_EQ(e.className, p.errorClass);
    EXPECT_EQ(e.key, "GeoObInRemoved");
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
    for (KROGeometry* g : fresh) ASSERT_EQ(f.Get()->IsValidObject(g), 1);
  }
}

// An operator made with live arguments refuses to run once one of them is
// removed, and an address no factory made is foreign.
TEST(StaleArguments, RunRefusesArgumentsRemovedAfterConstructionAndForeignAddresses) {
  CapturedStreams quiet;
  FactoryScope f;
  KROGeometry* point = NewPoint(f, 0).object;
  KROGeometry* line = NewLine(f, 0).object;
  KROGeometry* target = NewWireBody(f, 5).object;
  // All three operators are built while their arguments are still live, so construction succeeds
  // and the refusal must come from a check made in Run.
  KROVertexOperator vertexOp(f, As<KROPoint>(point));
  KROWireOperator wireOp(f, As<KROCurve>(line));
  // The curve given here stays live and only the target body is removed, so this operator tests
  // the target check and not the curve check.
  KROEdgeOperator targetOp(f, As<KROCurve>(NewLine(f, 7).object), As<KROBody>(target));
  f.Get()->Remove(point, 0);
  f.Get()->Remove(line, 0);
  f.Get()->Remove(target, 0);
  const int before = f.Get()->GetNbObjects();
  for (KROTopOperator* op : std::initializer_list<KROTopOperator*>{&vertexOp, &wireOp, &targetOp}) {
    const CaughtError e = CatchError([&] { op->Run(); });
    EXPECT_EQ(e.className, "KROTopOpInError");
    EXPECT_EQ(e.key, "GeoObInRemoved");
  }
  EXPECT_EQ(f.Get()->GetNbObjects(), before);

  // An address inside a local buffer, aligned so that it is plausible for an object, which no
  // factory has handed out. Here the constructor alone must refuse, with a key that differs from
  // the one for removed objects.
  alignas(16) unsigned char junk[256] = {};
  const CaughtError foreign = CatchError([&] { KROVertexOperator(f, reinterpret_cast<KROPoint*>(junk)); });
  EXPECT_EQ(foreign.className, "KROTopOpInError");
  EXPECT_EQ(foreign.key, "GeoObInForeign");
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}
