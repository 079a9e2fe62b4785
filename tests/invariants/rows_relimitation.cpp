// Rows of the relimitation and the sewing: a strip on the edge E of B =
// [0,10]x[0,20]x[0,30] (flat at a random distance, or a blend of that
// radius), the skin as either support, B turned and moved at random:
// relimited by the driver and sewn into B in one run, B is one closed
// shell of 7 faces, 15 edges and 10 vertices whose volume is B's less the
// prism the strip cuts off, and the strip's face keeps its area between
// its tracks.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "KRODynMassPropertiesCreate.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROPrimitiveFixtures.h"
#include "KRORibTopoCleanUp.h"
#include "KROShell.h"
#include "RibbonCrossingRelimitation.h"
#include "RibbonStripSewing.h"

namespace kro_invariants {
namespace {

// The most faces any edge of the shell bounds: 2 in a closed shell, once
// the faces the cuts replaced by their pieces are gone (as a host's commit
// removes them).
int MostFacesOnAnEdge(KRODomain* shell) {
  KROListPtrKROCell edges;
  shell->GetAllCells(edges, 1);
  int most = 0;
  for (int32_t k = 1; k <= edges.Size(); ++k) {
    KROListPtrKROCell bounded;
    edges[k]->GetBnddCells(nullptr, bounded, 2);
    most = std::max(most, static_cast<int>(bounded.Size()));
  }
  return most;
}

void CheckStripSewnIntoB(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const bool blend = rnd.Coin();
  const int skin = 1 + rnd.Pick(2);
  const double d = rnd.Uniform(0.5, 4.0);
  ribbon_test::Placement place;
  place.origin = frame.GetOrigin();
  place.ex = frame.GetFirstDirection();
  place.ey = frame.GetSecondDirection();
  place.ez = frame.GetThirdDirection();
  c.Describe(std::string(blend ? "blend" : "flat") + " strip " + Code(d) + ", skin " + Code(skin) + ", B at " +
             Code(place.origin) + " along " + Code(place.ex) + ", " + Code(place.ey) + ", " + Code(place.ez));

  kro_fixtures::FactoryScope f;
  ribbon_test::SewnStrip sewn;
  const int failed = ribbon_test::RelimitAndSewStrip(f, blend, d, skin, place, nullptr, sewn);
  if (failed) {
    c.Fail("relimited and sewn (step " + Code(failed) + " failed)");
    return;
  }
  KROShell* shell = static_cast<KROShell*>(sewn.b.shell);
  if (!shell->IsClosed()) {
    c.Fail("one closed shell");
    return;
  }
  KROListPtrKROCell faces;
  shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 7, 0.0);
  KROListPtrKROCell edges, vertices;
  shell->GetAllCells(edges, 1);
  shell->GetAllCells(vertices, 0);
  c.Near("edges", edges.Size(), 15, 0.0);
  c.Near("vertices", vertices.Size(), 10, 0.0);
  RemoveReplacedFaces(sewn.b.body);
  c.Near("faces on an edge", MostFacesOnAnEdge(shell), 2, 0.0);
  // The cross-section the strip cuts off, and the strip's width.
  const double cut = blend ? (1 - KROPI / 4) * d * d : d * d / 2;
  const double width = blend ? KROPI * d / 2 : d * std::sqrt(2.0);
  const double resolution = f.Get()->GetResolution();
  std::unique_ptr<KRODynMassProperties3D> volume(KRODynCreateMassProperties3D(sewn.b.body));
  c.Near("volume", volume->GetVolume(), 6000 - 30 * cut, 30 * width * resolution / 10);
  std::unique_ptr<KRODynMassProperties2D> area(KRODynCreateMassProperties2D(sewn.face));
  c.Near("strip area", area->GetArea(), 30 * width, 1e-4 * 30 * width);
  c.Note(std::string(blend ? "blend " : "flat ") + Code(d) + ", V " + Code(volume->GetVolume()));
}

// Two strips of one size on E and on the edge x = 10, z = 30 or y = 20,
// z = 30 (flat at a random distance, or blends of that radius), crossing
// at B's corner, the skin as either support, B turned and moved at random: relimited by the driver, cut along their
// intersection and sewn, B is one closed shell of 8 faces, 17 edges and
// 11 vertices whose volume is B's less the two prisms the strips cut off,
// plus the corner piece both cut off (d^3 / 3 flat, r^3 (5/3 - pi/2) for
// blends).
void CheckCrossingStripsSewnIntoB(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const bool blend = rnd.Coin();
  const int scar = rnd.Pick(2);
  const int skin = 1 + rnd.Pick(2);
  const bool alongX = rnd.Coin();
  const double d = rnd.Uniform(0.5, 4.0);
  ribbon_test::Placement place;
  place.origin = frame.GetOrigin();
  place.ex = frame.GetFirstDirection();
  place.ey = frame.GetSecondDirection();
  place.ez = frame.GetThirdDirection();
  c.Describe(std::string(blend ? "blend" : "flat") + " strips " + Code(d) + (alongX ? " on y = 20, z = 30" : "") +
             ", scar " + Code(scar) + ", skin " + Code(skin) + ", B at " +
             Code(place.origin) + " along " + Code(place.ex) + ", " + Code(place.ey) + ", " + Code(place.ez));

  kro_fixtures::FactoryScope f;
  ribbon_test::CrossingStrips scene;
  const int failed =
      ribbon_test::RelimitCrossingStrips(f, place, scene, scar, nullptr, blend, d, skin, nullptr, alongX);
  if (failed || scene.selfRelimitations != 1) {
    c.Fail("relimited with one self-relimitation (step " + Code(failed) + " failed, " +
           Code(scene.selfRelimitations) + " made)");
    return;
  }
  ribbon_test::SewCrossingStrips(f, scene);
  KROShell* shell = static_cast<KROShell*>(scene.b.shell);
  if (!shell->IsClosed()) {
    c.Fail("one closed shell");
    return;
  }
  KROListPtrKROCell faces, edges, vertices;
  shell->GetAllCells(faces, 2);
  shell->GetAllCells(edges, 1);
  shell->GetAllCells(vertices, 0);
  c.Near("faces", faces.Size(), 8, 0.0);
  c.Near("edges", edges.Size(), 17, 0.0);
  c.Near("vertices", vertices.Size(), 11, 0.0);
  RemoveReplacedFaces(scene.b.body);
  c.Near("faces on an edge", MostFacesOnAnEdge(shell), 2, 0.0);
  const double cut = blend ? (1 - KROPI / 4) * d * d : d * d / 2;
  const double corner = blend ? d * d * d * (5.0 / 3 - KROPI / 2) : d * d * d / 3;
  const double width = blend ? KROPI * d / 2 : d * std::sqrt(2.0);
  const double resolution = f.Get()->GetResolution();
  std::unique_ptr<KRODynMassProperties3D> volume(KRODynCreateMassProperties3D(scene.b.body));
  const double length = 30 + (alongX ? 10 : 20);
  c.Near("volume", volume->GetVolume(), 6000 - length * cut + corner, length * width * resolution / 10);
  c.Note(std::string(blend ? "blend " : "flat ") + Code(d) + ", V " + Code(volume->GetVolume()));
}

const bool crossingRegistered =
    Register({"CrossingStripsSewnIntoB", "", {1, 2, 3, 4, 5, 6}, CheckCrossingStripsSewnIntoB});

// Seed 119 found the face splitter ordering a blend's track leaving a
// face's border tangentially on the wrong side of it (now a unit test).
const bool registered = Register({"StripSewnIntoB", "", {1, 2, 3, 4, 5, 6, 119}, CheckStripSewnIntoB});


}  // namespace
}  // namespace kro_invariants
