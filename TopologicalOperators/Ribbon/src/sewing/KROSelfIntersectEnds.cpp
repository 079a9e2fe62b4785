// The ends of self-relimitation ribbons lying inside a step of a
// relimitation ribbon: the two pieces the cut there leaves are read by the
// side each leaves on against the mitre's other skin; the kept one holds an
// exit and waits for that skin's ribbon to come and be joined. Two such
// ends on one relimiting face whose mitres share their other skin face get
// a ribbon of that skin between them when none of its own comes (a third
// blend cut its ribbons there away); a mitre whose ends hold only pieces
// that go lies in what the others cut away and goes.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "KROBlendRlm.h"
#include "KROCell.h"
#include "KROFace.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KRORibErrors.h"
#include "KRORibGeomUtilities.h"
#include "KRORibbonTolerances.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KRORlmRibLists.h"
#include "KROSelfIntersect.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

using kro_rlm_lists::AddOnce;
using kro_rlm_lists::Holds;
using kro_rlm_lists::RlmToolOf;
using kro_rlm_lists::SkinOf;

}  // namespace

namespace {

// The face of the self-relimitation ribbon's end nuplet at its end d other
// than the given one; null when there is none.
KROFace* OtherSkinAt(KRORlmRib* self, int d, KROCell* face) {
  KROTopRibNuplet* n = self ? self->GetEndNuplet(d) : nullptr;
  for (int32_t k = 1; n && k <= n->GetDimension(); ++k) {
    KROCell* f = n->GetSupp(k)->GetSuppCell();
    if (f && f != face && f->GetDimension() == 2) return static_cast<KROFace*>(f);
  }
  return nullptr;
}

// The piece's end at v (+1 or -1); 0 when the piece does not end there.
int EndAt(KRORlmRib* piece, KROVertex* v) {
  if (KROSelfIntersect::EndVertexOf(piece, 1) == v) return 1;
  if (KROSelfIntersect::EndVertexOf(piece, -1) == v) return -1;
  return 0;
}

}  // namespace

void KROSelfIntersect::ReadInsideEnds(const std::vector<KRORlmRib*>& pieces, std::vector<KRORlmRib*>& removed,
                                      std::vector<KRORlmRib*>& kept) {
  for (const auto& inside : _insideEnds) {
    KROVertex* v = inside.first;
    KRORlmRib* self = _ribs[inside.second].get();
    const int s = _directions[inside.second];
    std::vector<KRORlmRib*> at;
    for (KRORlmRib* p : pieces)
      if (EndAt(p, v)) at.push_back(p);
    // One piece alone: the end lay within the cut's tolerance of the
    // ribbon's own free end (two chamfer distances a resolution or so
    // apart put the mitre's end beside the track's end on the edge the
    // tracks run to), and the cut left nothing on that side. The piece is
    // read alone; the side of no extent holds nothing. Any other count,
    // or a piece that a connexion carries on past v, is refused.
    if (at.size() == 1) {
      if (_driver->GetNextRib(EndAt(at[0], v), at[0], false)) KRO_RIB_RAISE(KRORibBadTopology);
    } else if (at.size() != 2 || EndAt(at[0], v) == EndAt(at[1], v)) {
      KRO_RIB_RAISE(KRORibBadTopology);
    }
    // Both pieces already go (the end lies in what the crossings' choice
    // cuts away): nothing to read.
    if (std::all_of(at.begin(), at.end(), [&](KRORlmRib* p) { return Holds(removed, p); })) continue;
    int going = -1;
    for (size_t k = 0; k < at.size(); ++k) {
      KRORlmRib* p = at[k];
      const int end = EndAt(p, v);
      const int skin = SkinOf(p);
      KROTopRibNuplet* n = p->GetEndNuplet(end);
      KROCell* own = n && (skin == 1 || skin == 2) ? n->GetSupp(skin)->GetSuppCell() : nullptr;
      KROFace* other = OtherSkinAt(self, s, own);
      KROCell* track = n && own ? n->GetTrack(skin) : nullptr;
      KROSurParam uv;
      KROMathVector normal, t;
      if (!other || !track || track->GetDimension() != 1 || !GetGeometryOn(other, other, v, uv) ||
          !EvalOnFace(uv, other, KROEvalVector, nullptr, &normal) || normal.Norm() <= 0.0 ||
          !EvalOnCell(v, track, track, KROEvalVector, nullptr, &t, true) || t.Norm() <= 0.0)
        KRO_RIB_RAISE(KRORibBadTopology);
      // Leaving v: the track's tangent times the nuplet's orientation runs
      // from the piece's start to its end.
      t = t * static_cast<double>(n->GetOrientation() * -end);
      const double along = (t * normal) / (t.Norm() * normal.Norm());
      if (std::fabs(along) <= std::sin(KRORibAngularTolerance)) KRO_RIB_RAISE(KRORibBadTopology);
      if (along > 0.0) {
        if (going != -1) KRO_RIB_RAISE(KRORibBadTopology);
        going = static_cast<int>(k);
      }
    }
    if (at.size() == 1) {
      if (going == 0) {
        kept.erase(std::remove(kept.begin(), kept.end(), at[0]), kept.end());
        AddOnce(removed, at[0]);
      } else if (!Holds(removed, at[0])) {
        AddOnce(kept, at[0]);
      }
      continue;
    }
    if (going == -1) KRO_RIB_RAISE(KRORibBadTopology);
    KRORlmRib* goes = at[static_cast<size_t>(going)];
    KRORlmRib* stays = at[static_cast<size_t>(1 - going)];
    // The piece that goes lies in what the other blend cuts away, whatever
    // was read of it elsewhere; the one that stays here may still lie in
    // what a third blend cuts away (read so at its other end: the two
    // unequal chamfers' mitre ending below the crossing of the first
    // chamfer's track with a third's).
    kept.erase(std::remove(kept.begin(), kept.end(), goes), kept.end());
    AddOnce(removed, goes);
    if (!Holds(removed, stays)) AddOnce(kept, stays);
  }
}

void KROSelfIntersect::EraseSelfRelimRib(size_t i) {
  const auto at = static_cast<std::ptrdiff_t>(i);
  _ribs.erase(_ribs.begin() + at);
  _directions.erase(_directions.begin() + at);
  if (i < _endKinds.size()) _endKinds.erase(_endKinds.begin() + at);
  if (i < _keptFaces.size()) _keptFaces.erase(_keptFaces.begin() + at);
  if (i < _keptSides.size()) _keptSides.erase(_keptSides.begin() + at);
  if (i < _anchorDirections.size()) _anchorDirections.erase(_anchorDirections.begin() + at);
  // The inside ends of the ribbon go with it; the others follow their
  // ribbons' new indices.
  std::vector<std::pair<KROVertex*, size_t>> inside;
  for (const auto& e : _insideEnds) {
    if (e.second == i) continue;
    inside.emplace_back(e.first, e.second > i ? e.second - 1 : e.second);
  }
  _insideEnds.swap(inside);
}

void KROSelfIntersect::DropCutAwaySelfRelimRibs(const std::vector<KRORlmRib*>& pieces,
                                                const std::vector<KRORlmRib*>& removed) {
  if (_insideEnds.empty()) return;
  for (size_t i = _ribs.size(); i-- > 0;) {
    int held = 0;
    bool keeps = false;
    for (int d : {-1, 1}) {
      KROVertex* v = EndVertexOf(_ribs[i].get(), d);
      for (KRORlmRib* p : pieces)
        if (v && EndAt(p, v)) {
          ++held;
          keeps = keeps || !Holds(removed, p);
        }
    }
    if (held && !keeps) EraseSelfRelimRib(i);
  }
}

void KROSelfIntersect::HoldInsideEnds(const std::vector<KRORlmRib*>& kept) {
  KROBody* body = _macroTool ? _macroTool->GetCreationBody() : nullptr;
  std::vector<HeldEnd> held;
  for (const auto& inside : _insideEnds) {
    KROVertex* v = inside.first;
    KRORlmRib* self = _ribs[inside.second].get();
    const int s = _directions[inside.second];
    KRORlmRib* piece = nullptr;
    bool any = false;
    for (KRORlmRib* p : kept)
      if (EndAt(p, v) && _driver->Locate(p)) piece = p;
    for (int i = 1; i <= _driver->GetNumberOfRibs() && !any; ++i) any = EndAt(_driver->GetRlmRib(i), v) != 0;
    // No ribbon is left at the end (it lay in what the crossings' choice
    // cut away, the mitre ending short of it): nothing to hold.
    if (!piece && !any) continue;
    KRORlmMacroTool* tool = RlmToolOf(piece);
    const int skin = SkinOf(piece);
    if (!piece || !tool || !body || (skin != 1 && skin != 2)) KRO_RIB_RAISE(KRORibBadTopology);
    const int end = EndAt(piece, v);
    KROTopRibNuplet* n = piece->GetEndNuplet(end);
    KROCell* relimiting = n->GetSupp(3 - skin)->GetSuppCell();
    KROFace* other = OtherSkinAt(self, s, n->GetSupp(skin)->GetSuppCell());
    if (!relimiting || relimiting->GetDimension() != 2 || !other) KRO_RIB_RAISE(KRORibBadTopology);
    // The step's tracks, whole from the cut, end at v: the part beyond
    // goes with the piece that went.
    n->TrimTracks(end, nullptr);
    // The other skin's ribbon along its end on the relimiting face stops
    // at v: an exit on the two faces it runs on there.
    std::unique_ptr<KROSupContact[]> exit(new KROSupContact[2]);
    exit[skin - 1] = KROSupContact(v, nullptr, nullptr, other, KROContactNone);
    exit[2 - skin] = KROSupContact(v, nullptr, nullptr, relimiting, KROContactNone);
    exit[0].AddRefOnEndVertex(body);
    tool->SetExitContact(exit.release());
    piece->UnsetDirection(end);
    _driver->AddMitreEnd(piece, end, v);
    held.push_back({piece, end, v, relimiting, other, tool, n});
  }
  _insideEnds.clear();
  BridgeInsideEnds(held);
}

void KROSelfIntersect::BridgeInsideEnds(const std::vector<HeldEnd>& held) {
  std::vector<char> used(held.size(), 0);
  for (size_t a = 0; a < held.size(); ++a) {
    if (held[a].end != 1 || used[a]) continue;
    for (size_t b = 0; b < held.size(); ++b) {
      const HeldEnd &from = held[a], &to = held[b];
      if (used[b] || to.end != -1 || to.relimiting != from.relimiting || to.other != from.other ||
          to.tool != from.tool || to.vertex == from.vertex)
        continue;
      // The other skin's end on that face runs from the one to the other;
      // its own ribbons, which would have come there, went with what a
      // third blend cuts away.
      BridgeBetween(from, to);
      used[a] = used[b] = 1;
      break;
    }
  }
}

void KROSelfIntersect::BridgeBetween(const HeldEnd& from, const HeldEnd& to) {
  KRORlmMacroTool* tool = from.tool;
  const int skin = tool->GetSkinToRlm();
  KROVertex* v = from.vertex;
  if (!v->GetPoint() || !to.vertex->GetPoint()) KRO_RIB_RAISE(KRORibBadTopology);
  // The supports as the pieces hold them: the other skin's face with the
  // pieces' skin orientation, the relimiting face with theirs.
  int orientations[2] = {0, 0};
  orientations[skin - 1] = from.nuplet->GetSupp(skin)->GetOrientation();
  orientations[2 - skin] = from.nuplet->GetSupp(3 - skin)->GetOrientation();
  KROCell* faces[2] = {nullptr, nullptr};
  faces[skin - 1] = from.other;
  faces[2 - skin] = from.relimiting;
  // The intersection of the two supports runs along N1 x N2 with the
  // signature +1 (reversed when their orientations agree): the direction
  // leading from the one end to the other.
  KROMathVector normals[2];
  for (int k = 0; k < 2; ++k) {
    auto* face = static_cast<KROFace*>(faces[k]);
    KROSurParam uv;
    if (!GetGeometryOn(face, face, v, uv) || !EvalOnFace(uv, face, KROEvalVector, nullptr, &normals[k]))
      KRO_RIB_RAISE(KRORibBadTopology);
  }
  const KROMathVector chord = to.vertex->GetPoint()->GetMathPoint() - v->GetPoint()->GetMathPoint();
  const double along = (normals[0] ^ normals[1]) * chord;
  if (along == 0.0) KRO_RIB_RAISE(KRORibBadTopology);
  const int d = -(along > 0.0 ? 1 : -1) * orientations[0] * orientations[1];
  // The pieces run the chain from the end at `from` to the start at `to`:
  // a ribbon between them starts at `from`.
  if (d != 1) KRO_RIB_RAISE(KRORibBadTopology);
  // Its blend, border number and orientation are those of a kept ribbon on
  // the other skin's face, else the piece's.
  KRORlmRib* like = from.piece;
  for (int i = 1; i <= _driver->GetNumberOfRibs(); ++i) {
    KRORlmRib* r = _driver->GetRlmRib(i);
    KROTopRibNuplet* e = r && RlmToolOf(r) == tool ? r->GetEndNuplet(1) : nullptr;
    if (e && e->GetSupp(skin)->GetSuppCell() == from.other) {
      like = r;
      break;
    }
  }
  std::unique_ptr<KRORlmRib> bridge(new KRORlmRib(like->GetRibToRelimit(), like->GetRelativeOrientation()));
  bridge->SetMacroTool(tool);
  bridge->SetTypeOfRlmRib(like->GetTypeOfRlmRib());
  bridge->SetNumScar(like->GetNumScar());
  bridge->SetOrientation(like->GetOrientation());
  const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
  KROVertex* vertices[2] = {v, v};
  KROCell* links[2] = {nullptr, nullptr};
  if (!bridge->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
    KRO_RIB_RAISE(KRORibBadTopology);
  KRORlmRib* made = bridge.release();
  _driver->Append(made);
  // Its start joins the piece ending at `from`; its end propagates to the
  // exit at `to`, where the end test joins it to the piece starting there.
  made->UnsetDirection(-1);
  made->UnsetFreeDir(-1);
  if (_driver->JoinAtMitreEnd(made, -1) != 4) KRO_RIB_RAISE(KRORibBadTopology);
}
