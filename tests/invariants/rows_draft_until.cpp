// The row of the drafts that stop at a parting element of their own: a box
// a x b x h turned and moved at random, its four sides drafted about its
// bottom face up to a rectangle across them at the height p (a skin of its
// own, wider than the box), by an angle from 2 to 9 degrees narrowing or
// widening. Below p the frustum, above it the box as it was, a ledge on the
// plane between them: V = p (ab - (a + b) p t + 4/3 p^2 t^2) + ab (h - p)
// with t the angle's tangent (negative widening). The draft runs on a copy
// of the box that its journal reports, so that both checkers read it: 11
// faces, 24 edges, 16 vertices.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KRODraft.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMathConstants.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Volumes agree to this fraction of the closed form's.
constexpr double kVolumeRelative = 1e-9;
// Corners lie on their closed forms to this distance.
constexpr double kCorner = 1e-9;

void CheckBoxSidesDraftedUntilParting(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const bool narrowing = rnd.Coin();
  const double degrees = rnd.Uniform(2, 9) * (narrowing ? 1.0 : -1.0);
  const double t = std::tan(degrees * KROPI / 180.0);
  // The drafted faces' ends keep 0.4 of the smaller side.
  const double p = std::min(rnd.Uniform(0.2, 0.8) * h, narrowing ? 0.4 * std::min(a, b) / t : h);
  const double margin = std::fabs(p * t) + rnd.Uniform(1, 10);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("// the four sides drafted about the bottom, pull w, by the angle (degrees, < 0 widening), up to the");
  c.Describe("// rectangle at the height p (parting until)");
  c.Describe("kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0) with o = " + Code(o) + ", u = " +
             Code(u) + ", v = " + Code(v) + ", w = " + Code(w) + ";");
  c.Describe("kro_test::BuildRectangleSkin(f, -margin, -margin, a + margin, b + margin, o + p * w, u, v);");
  c.Describe("double a = " + Code(a) + ", b = " + Code(b) + ", h = " + Code(h) + ", p = " + Code(p) +
             ", margin = " + Code(margin) + ", angle = " + Code(degrees) + ";");
  const double closed = p * (a * b - (a + b) * p * t + 4.0 / 3.0 * p * p * t * t) + a * b * (h - p);

  kro_fixtures::CapturedStreams quiet;
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  const kro_test::Solid skin = kro_test::BuildRectangleSkin(f, -margin, -margin, a + margin, b + margin, o + p * w, u, v);
  // The copy the draft runs on, each reportable cell of the box reported
  // as changed into it.
  KROGeoFactory* factory = f;
  KROBody* copy = factory->CreateBody();
  std::unique_ptr<KROSmartBodyDuplicator> images(copy->CreateSmartDuplicator(box.body, nullptr));
  images->SetFullDuplication(1);
  images->Run();
  KROPLXJournalList journal;
  KROListPtrKROCell all;
  box.body->GetAllCells(all, -1);
  for (int32_t i = 1; i <= all.Size(); ++i) {
    if (all[i]->GetNbBoundedCells(box.body) > 1) continue;
    KROListPtrKROGeometry from, to;
    from.Append(all[i]);
    to.Append(images->GetDuplicateCell(all[i]));
    journal.Report(KROPLXJournal::Modification, from, to);
  }
  auto image = [&](KROFace* face) { return static_cast<KROFace*>(images->GetDuplicateCell(face)); };
  const std::vector<KROFace*> sides = {image(box.faces[1]), image(box.faces[2]), image(box.faces[3]),
                                       image(box.faces[4])};
  const std::vector<KROFace*> bottom = {image(box.faces[0])}, element = {skin.faces[0]};
  try {
    KROMultiDraft multi(copy, copy, &journal);
    KROMultiDraft::KRONeutralData neutral{copy, &bottom};
    KROMultiDraft::KROPartingData parting;
    parting.body = skin.body;
    parting.faces = &element;
    parting.partingUntil = true;
    multi.AppendMonoDraft(sides, w, degrees, KRODraft::Neutral, &parting, &neutral);
    multi.Run(1);
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the draft raised ") + e.Get()->GetMsgId() + " " + e.Get()->GetMessageText());
    return;
  }
  KROBodyChecker checker(copy);
  if (checker.Run()) {
    c.Fail("the body checker answers " + std::string(checker.GetKey()));
    return;
  }
  try {
    KROTopCheckJournal(&journal, copy, box.body, 0).Check();
  } catch (KROErrorThrow& e) {
    c.Fail(std::string("the journal checker raised ") + e.Get()->GetMessageText());
  }
  if (copy->GetNbDomains() != 1) {
    c.Fail("one lump");
    return;
  }
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(copy));
  const double volume = mass->GetVolume();
  c.Note("a " + Code(a) + ", b " + Code(b) + ", h " + Code(h) + ", p " + Code(p) + ", angle " + Code(degrees) +
         ": V " + Code(volume) + " for " + Code(closed));
  c.Near("the frustum below and the box above", volume, closed, kVolumeRelative * closed);

  // The cells: each vertex a corner of the bottom or the top, of the
  // section at p, or of that section inset by p t.
  KROCell* lump = copy->GetDomain(1)->GetCell(1);
  KRODomain* shell = lump ? lump->GetDomain(1) : nullptr;
  if (!shell) {
    c.Fail("a shell");
    return;
  }
  KROListPtrKROCell faces, edges, vertices;
  for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) faces.Append(shell->GetCell(k));
  for (int32_t k = 1; k <= faces.Size(); ++k) {
    KROListPtrKROCell of;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(faces[k]), of);
    for (int32_t e = 1; e <= of.Size(); ++e)
      if (edges.Locate(of[e]) == 0) edges.Append(of[e]);
  }
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROVertex *x = nullptr, *y = nullptr;
    static_cast<KROEdge*>(edges[e])->GetVertices(&x, &y);
    for (KROVertex* z : {x, y})
      if (z && vertices.Locate(z) == 0) vertices.Append(z);
  }
  if (faces.Size() != 11 || edges.Size() != 24 || vertices.Size() != 16)
    c.Fail("11 faces, 24 edges, 16 vertices: " + Code(faces.Size()) + ", " + Code(edges.Size()) + ", " +
           Code(vertices.Size()));
  int inset = 0;
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    const KROMathVector d = static_cast<KROVertex*>(vertices[k])->GetPoint()->GetMathPoint() - o;
    const double px = d * u, py = d * v, pz = d * w;
    c.Near("a corner at the bottom, the top or the ledge",
           std::min({std::fabs(pz), std::fabs(pz - p), std::fabs(pz - h)}), 0.0, kCorner);
    const bool in = std::fabs(pz - p) < kCorner && std::fabs(px) > kCorner && std::fabs(px - a) > kCorner;
    inset += in ? 1 : 0;
    const double by = in ? p * t : 0.0;
    c.Near("a corner on its side along a", std::min(std::fabs(px - by), std::fabs(px - (a - by))), 0.0, kCorner);
    c.Near("a corner on its side along b", std::min(std::fabs(py - by), std::fabs(py - (b - by))), 0.0, kCorner);
  }
  if (inset != 4) c.Fail("4 corners of the drafted faces' ends: " + Code(inset));
}

const bool registered[] = {
    // Seeds 4 to 8: widening boxes, then narrowing ones.
    Register({"DraftOfBoxSidesUntilParting", "", Seeds(4, 5), CheckBoxSidesDraftedUntilParting}),
};

}  // namespace
}  // namespace kro_invariants
