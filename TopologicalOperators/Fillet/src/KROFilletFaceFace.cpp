// The initialisation of a constant fillet between two sets of faces.
#include "KROFilletFaceFace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "FilCstTools.h"
#include "KROBlendGeoNuplet.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROConnectPiece.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFilletEdge.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROSupContact.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

constexpr int kSolid = 1, kSolidReversed = -1, kSkin = 3;
// The constructor treats an orientation of 2 like 0: neither tells a side, so a list such as {0,
// 2} is dropped while {0, 1} is kept for a skin.
constexpr int kUndecidedSide = 2;
constexpr unsigned int kInitialisation = 28;

void Trace(const char* text) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << text;
}

void Trace(const char* text, long value) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << text << value << "\n";
}

// Both tests accept null and read one bit of GetSolType, so a step may be neither in nor out.
// IsMatching reads GetGlobalSolType instead, which is a separate test.
bool IsIn(KROTopRibNuplet* n) { return n && (n->GetSolType() & KROBlendNuplet::SolIn); }
bool IsOut(KROTopRibNuplet* n) { return n && (n->GetSolType() & KROBlendNuplet::SolOut); }

// Null when the step has no support at this index; callers that compare cells must check for it,
// or two missing supports would look equal.
KROCell* SupportCell(KROTopRibNuplet* n, int32_t index) {
  KROTopRibSupport* s = n->GetSupp(index);
  return s ? s->GetSuppCell() : nullptr;
}

// Whether the cells of m's supports 1, 2 (and 3 when n has three) are all
// support cells of n.
bool Covers(KROTopRibNuplet* m, KROTopRibNuplet* n) {
  // The count comes from n, so m may have more supports than n but not fewer. Order does not
  // matter: m on faces (A, B) covers n on (B, A). A null cell in m makes the test fail.
  const int32_t count = n->GetDimension();
  if (m->GetDimension() < count) return false;
  for (int32_t j = 1; j <= count; ++j) {
    KROCell* cell = SupportCell(m, j);
    bool found = false;
    for (int32_t a = 1; a <= count && !found; ++a) found = cell && SupportCell(n, a) == cell;
    if (!found) return false;
  }
  return true;
}

// Stops the redundancy tests on a step that has neither two nor three supports, before its
// supports are compared with those of other steps.
void CheckSupportCount(KROTopRibNuplet* n) {
  const int32_t count = n->GetDimension();
  if (count < 2 || count > 3) KRO_FILLET_RAISE(KROFilletBadTopology);
}

}  // namespace

KROFilletFaceFace::KROFilletFaceFace(double radius, KROBody* body, KROBody* leftBody, KRODomain* leftDomain,
                                     const KROListPtrKROFace* leftFaces, KROBody* rightBody, KRODomain* rightDomain,
                                     const KROListPtrKROFace* rightFaces, KROPLXJournalList* journal,
                                     const KRORawCollint* orientations,
                                     KROBody::KROPropagationTypePr3 propagation)
    : KRORibInit(journal, body),
      _radius(radius),
      _leftDomain(leftDomain),
      _rightDomain(rightDomain),
      _leftBody(leftBody),
      _rightBody(rightBody),
      _propagation(propagation) {
  // Checked first because GetLocation is called on both domains below.
  if (!leftDomain || !rightDomain) KRO_FILLET_RAISE(KROFilletBadInput);
  if (leftFaces) _leftFaces.Append(*leftFaces);
  if (rightFaces) _rightFaces.Append(*rightFaces);
  if (orientations) _orientations.Append(*orientations);
  const int left = leftDomain->GetLocation();
  if (left == kSkin)
    SetSkinMode(1);
  else if (left != kSolid && left != kSolidReversed)
    KRO_FILLET_RAISE(KROFilletBadLocation);
  const int right = rightDomain->GetLocation();
  const bool solid = right == kSolid || right == kSolidReversed;
  // Both sides must be of one kind. With a skin (3) on the left the right must be a skin too; with
  // a solid left the right must be 1 or -1. So (1, -1) passes, while (1, 3) and (3, 1) raise.
  if (GetSkinMode() ? right != kSkin : !solid) KRO_FILLET_RAISE(KROFilletBadLocation);
  // A skin keeps the orientations given when one of them tells a side.
  bool tells = false;
  for (int32_t i = 1; i <= _orientations.Size(); ++i)
    tells = tells || (_orientations[i] != 0 && _orientations[i] != kUndecidedSide);
  if (!GetSkinMode() || !tells) _orientations.RemoveAll();
}

KROFilletFaceFace::~KROFilletFaceFace() {
  try {
    CleanUp();
  } catch (const KROErrorThrow&) {
    // A destructor never raises.
  }
}

// The rows are emptied before the base class cleans up. A row's ribbon pointer tells who owns its
// steps: set, the ribbon does and the row just forgets them; null, the row does and must delete
// them.
void KROFilletFaceFace::CleanUp() {
  // Every step a row still holds goes before the macro tool (which deletes
  // the steps still linked to it); a row that seeded a ribbon only shows
  // the ribbon's steps.
  for (KROFaceFaceInit& row : _rows)
    if (row.ribbon)
      row.nuplets.RemoveAll();
    else
      DeleteAll(row.nuplets);
  _rows.clear();
  _inits.clear();
  KRORibInit::CleanUp();
}

// Deletes the steps as well as the list entries, so it may be called just on a list that owns
// them. Any other list holding the same pointers must be emptied by the caller.
void KROFilletFaceFace::DeleteAll(KROListPtrKROTopRibNuplet& list) {
  for (int32_t i = 1; i <= list.Size(); ++i) {
    delete list[i];
    list[i] = nullptr;
  }
  list.RemoveAll();
}

// ------------------------------------------------------------ the sets

void KROFilletFaceFace::InitLocals(KROListPtrKROBody& bodies, KROListPtrKRODomain& domains) {
  // Each face given must lie in the shell named for its side, otherwise the set is refused. The
  // body and the shell are appended once, at the first face, so that position 1 stands for the
  // left side and position 2 for the right.
  auto takeSet = [&](KROListPtrKROFace& faces, KROBody* body, KRODomain* domain) {
    for (int32_t i = 1; i <= faces.Size(); ++i) {
      if (!faces[i] || KROTopTools::GetShell(body, faces[i]) != domain) KRO_FILLET_RAISE(KROFilletBadTopology);
      if (i == 1) {
        domains.Append(domain);
        bodies.Append(body);
      }
    }
  };
  // With no faces given, the whole shell becomes the set: its cells of dimension 2 are written
  // into the member list, so later steps see a filled list either way.
  auto everyFace = [&](KROListPtrKROFace& faces, KROBody* body, KRODomain* domain) {
    bodies.Append(body);
    domains.Append(domain);
    KROListPtrKROCell cells;
    domain->GetAllCells(cells, 2);
    for (int32_t i = 1; i <= cells.Size(); ++i) faces.Append(static_cast<KROFace*>(cells[i]));
  };
  if (_leftFaces.Size() > 0)
    takeSet(_leftFaces, _leftBody, _leftDomain);
  else
    everyFace(_leftFaces, _leftBody, _leftDomain);
  // An empty right set may stand for the whole shell just when that shell differs from the left
  // one. Within one shell the two sides could not be told apart, so the input is refused.
  if (_rightFaces.Size() > 0)
    takeSet(_rightFaces, _rightBody, _rightDomain);
  else if (_rightDomain != _leftDomain)
    everyFace(_rightFaces, _rightBody, _rightDomain);
  else
    KRO_FILLET_RAISE(KROFilletBadInput);
  // Orientations already present are kept: those given for a skin, or those that an earlier Init
  // worked out below. The zero tuning reaches FindInitialNuplet as false.
  if (_orientations.Size() > 0) {
    _orientationTuning = 0;
    return;
  }
  // With two different shells no orientation is derived here: the list stays empty and the tuning
  // flag keeps its value.
  if (domains.Size() < 2 || domains[1] != domains[2]) return;
  // One shell: the ball on the concave side of the first edge that a left
  // and a right face share, as for an edge fillet there (the framework's
  // search multiplies each orientation by its face's side in the shell).
  for (int32_t i = 1; i <= _leftFaces.Size(); ++i)
    for (int32_t j = 1; j <= _rightFaces.Size(); ++j) {
      KROFace* left = _leftFaces[i];
      KROFace* right = _rightFaces[j];
      if (left == right) continue;
      KROListPtrKROCell common;
      left->GetCommonBorderCells(right, common, 1);
      if (common.Size() == 0) continue;
      auto* edge = static_cast<KROEdge*>(common[1]);
      // Read in the sets' shell: a face may bound more than one volume
      // (a boolean's floor does), and the first one found need not be
      // the shell's.
      KROTopSharpness sharpness;
      KROEvalGlobalSharpness(edge, left, right, sharpness, nullptr, _leftDomain);
      // The first sign comes from the edge's convexity, the second from the first, the relative
      // orientation of the faces and their sides in the shell. For example, convexity other than 1
      // gives o1 = -1; a relative orientation of -1 gives o2 = 1; sides 1 and -1 then turn o2 into
      // -1.
      const int o1 = sharpness.convexity == 1 ? 1 : -1;
      int o2 = o1 * KROTopTools::GetGoodOrientation(left, right, edge);
      int16_t s1 = 0, s2 = 0;
      // The side correction applies when the shell owns both faces and each side is 1 or -1. With
      // any other side value the product would no longer be a plain sign.
      if (_leftDomain->Owns(left, &s1) && _leftDomain->Owns(right, &s2) && (s1 == 1 || s1 == -1) &&
          (s2 == 1 || s2 == -1))
        o2 *= s1 * s2;
      _orientations.Append(o1);
      _orientations.Append(o2);
      _orientationTuning = 0;
      return;
    }
  // No left face shares an edge with a right one, so there is no convexity to read. Both
  // orientations start at 1 and the tuning flag is left as it was, unlike the branch above.
  _orientations.Append(1);
  _orientations.Append(1);
}

// ------------------------------------------------------------ seeding

void KROFilletFaceFace::CreateMacroTool(KROListPtrKROBody& bodies, KROListPtrKRODomain& domains) {
  // One body and one shell per support, as the tool reads them by position.
  if (bodies.Size() == 1) bodies.Append(bodies[1]);
  if (domains.Size() == 1) domains.Append(domains[1]);
  // The lists passed by address are members of this object and not locals of Init, so they outlive
  // this call.
  auto* macro = new FilCstMacroTool(_radius, GetBody(), &bodies, &domains, &_orientations, GetRibTopOp());
  macro->SetBlendInit(this);
  SetMacroTool(macro);
}

// Finds the starting steps for every pair of faces, sorts them into rows, and seeds the first
// ribbon from the best row. The remaining rows wait for GetNextRib. The state is reset first, so
// that rims and flags from an earlier run are not reused.
void KROFilletFaceFace::Init() {
  _seeded = false;
  _handedOut = false;
  _rimsFound = false;
  _rimEdges.clear();
  _rimOfEdge.clear();
  _supportBodies.RemoveAll();
  _supportDomains.RemoveAll();
  InitLocals(_supportBodies, _supportDomains);
  // The macro tool needs the lists and orientations that InitLocals has just filled, and the
  // ribbon below is built on the macro tool; this order cannot change.
  CreateMacroTool(_supportBodies, _supportDomains);
  auto* ribbon = new KROBlendRib(static_cast<KROBlendMacroTool*>(GetMacroTool()), _propagation, 0);
  AddRib(ribbon);
  ribbon->SetPropagationMode(0);
  if (GetSkinMode()) ribbon->SetSkinMode();
  const KRORawCollint orientations(GetMacroTool()->GetSupportOrientation());
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* solutions = nullptr;
  KRORawCollint firsts, lasts;
  // Every pair of a left and a right face, in order.
  for (int32_t i = 1; i <= _leftFaces.Size(); ++i)
    for (int32_t j = 1; j <= _rightFaces.Size(); ++j) {
      // A face present in both sets cannot be paired with itself.
      if (_leftFaces[i] == _rightFaces[j]) continue;
      std::vector<void*> data = {_leftFaces[i], _rightFaces[j]};
      // The same count and solutions variables go into each call, so the result read after the
      // loops is that of the whole series of pairs.
      ribbon->FindInitialNuplet(data, &orientations, count, solutions, firsts, lasts, _orientationTuning != 0,
                                KROTopRib::ArgCells);
    }
  // The array of lists is released here, but the steps are not lost: InitsSelection has either
  // deleted them or copied their pointers into rows, which then own them.
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(solutions);
  InitsSelection(count, solutions);
  owned.reset();
  if (_rows.empty()) {
    CleanAllInits();
    return;
  }
  GetBestInitSelection();
  KROFaceFaceInit& row = _rows.front();
  if (!row.firstChosen || !row.lastChosen) {
    // No row holds a matched range: nothing is seeded.
    CleanAllInits();
    // CleanAllInits passes over row 0, so this loop is what deletes the steps of that row. The
    // lists it has already emptied are simply walked again at no cost.
    for (KROFaceFaceInit& r : _rows) DeleteAll(r.nuplets);
    _rows.clear();
    _inits.clear();
    return;
  }
  // The rims it rolls along, read while the chosen range indexes the row.
  row.rims = RimsOf(row);
  // From here on the steps belong to the ribbon. The row must drop its own list without deleting,
  // and must record the ribbon, or CleanUp would delete steps it no longer owns.
  ribbon->SetList(row.nuplets, row.firstChosen, row.lastChosen, 1);
  // The row shows the ribbon's steps from now on; the ribbon owns them.
  row.nuplets.RemoveAll();
  row.nuplets.Append(ribbon->GetNupletList());
  row.ribbon = ribbon;
  if (ribbon->GetNbNuplets() > 1 && ribbon->GetStartOfRib() && ribbon->GetEndOfRib()) ribbon->UpdateLocation();
  Trace("KROFilletFaceFace::Init start ", ribbon->GetStartOfRib());
  Trace("KROFilletFaceFace::Init end ", ribbon->GetEndOfRib());
  // Row 0 has a ribbon by now, so on failure CleanAllInits deletes the other rows' steps and the
  // error is raised with _seeded still false.
  if (!ContinuousRibbonSolution(row.row, ribbon)) {
    CleanAllInits();
    Trace("KROFilletFaceFace::Init\n");
    (new KROTopOpIntError(kInitialisation, "TopOpIntRibbonInitialization", KRO_BREPOPS_CATALOG))
        ->Throw(__FILE__, __LINE__, nullptr);
  }
  _seeded = true;
}

// ------------------------------------------------------------ rows and inits

void KROFilletFaceFace::UpdateInits(KROListPtrKROTopRibNuplet& solution, const std::vector<KROFaceFaceInit>& analysis,
                                    std::vector<KROFaceFaceInit>& inits, std::vector<KROFaceFaceInit>& rows) {
  KROFaceFaceInit row;
  row.nuplets.Append(solution);
  row.row = static_cast<int32_t>(rows.size());
  if (!analysis.empty()) {
    row.firstChosen = analysis.front().firstChosen;
    row.lastChosen = analysis.back().lastChosen;
  }
  for (const KROFaceFaceInit& a : analysis) {
    KROFaceFaceInit init;
    init.firstChosen = a.firstChosen;
    init.lastChosen = a.lastChosen;
    init.packetFirst = a.packetFirst;
    init.packetLast = a.packetLast;
    init.row = row.row;
    inits.push_back(std::move(init));
  }
  rows.push_back(std::move(row));
}

// Sorts the candidate lists by the verdict of RibbonAnalysis: 0 or a degenerate step deletes the
// list, 1 makes it a firm row, 2 puts it aside as confused.
void KROFilletFaceFace::InitsSelection(int32_t count, KROListPtrKROTopRibNuplet* solutions) {
  std::vector<KROFaceFaceInit> confusedRows, confusedInits;
  for (int32_t s = 0; s < count; ++s) {
    KROListPtrKROTopRibNuplet& solution = solutions[s];
    std::vector<KROFaceFaceInit> analysis;
    const int r = RibbonAnalysis(solution, analysis);
    if (r == 0 || DegenerateInit(solution)) {
      DeleteAll(solution);
    } else if (r == 1) {
      UpdateInits(solution, analysis, _inits, _rows);
    } else {
      UpdateInits(solution, analysis, confusedInits, confusedRows);
    }
  }
  // Confused rows are a fallback. One firm row is enough to have them deleted; with none, they
  // take the place of the firm rows, together with their inits.
  if (!_rows.empty() || !_inits.empty()) {
    for (KROFaceFaceInit& row : confusedRows) DeleteAll(row.nuplets);
  } else {
    _rows = std::move(confusedRows);
    _inits = std::move(confusedInits);
  }
}

// Groups the steps into packets and looks for usable ranges. Returns 1 when an in step exists, 2
// when a packet offers just a confused range, and 0 when there is nothing to use. The positions it
// stores are counted from 1, so 0 means no range.
int KROFilletFaceFace::RibbonAnalysis(KROListPtrKROTopRibNuplet& candidates, std::vector<KROFaceFaceInit>& analysis) {
  analysis.clear();
  const int32_t n = candidates.Size();
  if (n == 0) return 0;
  for (int32_t i = 1; i <= n; ++i)
    if (auto* b = dynamic_cast<KROBlendNuplet*>(candidates[i])) b->SetSpecMatching(0, 0);
  if (KROFilletTracing()) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "KROFilletFaceFace::RibbonAnalysis liste des nuplets\n";
    out << "KROFilletFaceFace::RibbonAnalysis start " << 1 << "\n";
    out << "KROFilletFaceFace::RibbonAnalysis end " << n << "\n";
    for (int32_t i = 1; i <= n; ++i) out << (IsIn(candidates[i]) ? " in " : IsOut(candidates[i]) ? " out " : " unknown ");
    out << "\n";
  }
  int32_t inCount = 0, lastInPacket = 0;
  const std::vector<KROFilletPaquage> packets =
      KROFilletEdge::SortListOfNuplets(candidates, 1, n, inCount, lastInPacket);
  Trace("KROFilletFaceFace::RibbonAnalysis liste des paquets\n");
  for (size_t k = 0; k < packets.size(); ++k) {
    // When SortListOfNuplets reports an in count of 1, just the packet it names is examined. That
    // number counts from 1: a lastInPacket of 3 selects packets[2].
    if (inCount == 1 && static_cast<int32_t>(k + 1) != lastInPacket) continue;
    const KROFilletPaquage& p = packets[k];
    if (KROFilletTracing()) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << "paquet no  " << static_cast<long>(k) << "\nfirst " << p.first << "\nlast " << p.last << "\nfirstIn "
          << p.firstIn << "\nlastIn " << p.lastIn << "\n";
    }
    if (!p.firstIn) continue;
    int32_t first = 0, last = 0;
    // Narrows the packet's in range to its first and last matching steps. With firstIn 2, lastIn 6
    // and matches at 3 and 5, the range becomes 3 to 5, and step 4 stays inside it although it did
    // not match.
    for (int32_t i = p.firstIn; i <= p.lastIn; ++i) {
      if (!IsIn(candidates[i]) || !IsMatching(candidates[i])) continue;
      if (!first) first = i;
      last = i;
      Trace("Paquet OK \n");
    }
    if (!first) continue;
    KROFaceFaceInit init;
    init.firstChosen = first;
    init.lastChosen = last;
    init.packetFirst = p.first;
    init.packetLast = p.last;
    analysis.push_back(std::move(init));
    if (inCount == 1) break;
  }
  // An in count above 0 gives 1 even when no range matched. Such a row is kept with firstChosen
  // and lastChosen unset, which is why later code checks both before using a row.
  if (!analysis.empty() || inCount > 0) return 1;
  Trace("KRORibInit::RibbonAnalysis liste des paquets : 2eme essai\n");
  Trace("KRORibInit::RibbonAnalysis recherche des confusions interessantes\n");
  for (size_t k = 0; k < packets.size(); ++k) {
    const KROFilletPaquage& p = packets[k];
    if (KROFilletTracing()) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << "paquet no  " << static_cast<long>(k) << "\nfirst " << p.first << "\nlast " << p.last
          << "\nfirstConfused " << p.firstConfused << "\nlastConfused " << p.lastConfused << "\n";
    }
    // The second attempt takes the first packet that has both ends of a confused range, and stops
    // there.
    if (!p.firstConfused || !p.lastConfused) continue;
    Trace("Paquet OK \n");
    KROFaceFaceInit init;
    init.firstChosen = p.firstConfused;
    init.lastChosen = p.lastConfused;
    init.packetFirst = p.first;
    init.packetLast = p.last;
    analysis.push_back(std::move(init));
    return 2;
  }
  return 0;
}

// One degenerate in step is enough to reject the whole candidate list; steps that are not in are
// not looked at.
bool KROFilletFaceFace::DegenerateInit(KROListPtrKROTopRibNuplet& candidates) {
  auto* ribbon = dynamic_cast<KROBlendRib*>(GetRib(0));
  for (int32_t i = 1; i <= candidates.Size(); ++i) {
    KROTopRibNuplet* n = candidates[i];
    if (!IsIn(n)) continue;
    // The candidates on both sides are computed before the gaps are read. GetRib(0) is the ribbon
    // that Init has added before the selection starts.
    if (ribbon) {
      ribbon->GetSupportCandidates(-1, 0, n);
      ribbon->GetSupportCandidates(1, 0, n);
    }
    // A side without a gap counts as 0, and the larger of the two gaps decides. Gaps of 0.2 after
    // and none before give a test with 0.2.
    double after = 0, before = 0;
    if (!n->GetGapMax(1, after)) after = 0;
    if (!n->GetGapMax(-1, before)) before = 0;
    if (n->IsDegenerate(std::max(after, before))) return true;
  }
  return false;
}

// Moves the row to seed from to position 0. Row 0 stays if its chosen steps are all in. Otherwise
// the first later row with a range free of out steps wins, and failing that, if row 0 has no
// range, the first later row that has one.
void KROFilletFaceFace::GetBestInitSelection() {
  if (_rows.empty()) return;
  auto chosen = [&](const KROFaceFaceInit& row) { return row.firstChosen > 0 && row.lastChosen > 0; };
  auto all = [&](const KROFaceFaceInit& row, bool (*test)(KROTopRibNuplet*), bool want) {
    for (int32_t i = row.firstChosen; i <= row.lastChosen; ++i)
      if (test(row.nuplets[i]) != want) return false;
    return true;
  };
  // A row without a chosen range is never read: it is passed over.
  if (chosen(_rows.front()) && all(_rows.front(), IsIn, true)) return;
  // 0 doubles as "none found", which works because both searches start at row 1.
  size_t best = 0;
  for (size_t b = 1; b < _rows.size() && !best; ++b)
    if (chosen(_rows[b]) && all(_rows[b], IsOut, false)) best = b;
  if (!best && !chosen(_rows.front()))
    for (size_t b = 1; b < _rows.size() && !best; ++b)
      if (chosen(_rows[b])) best = b;
  if (!best) return;
  // The rows change places with their indices; their inits follow them.
  std::swap(_rows[0], _rows[best]);
  _rows[0].row = 0;
  _rows[best].row = static_cast<int32_t>(best);
  for (KROFaceFaceInit& init : _inits) {
    if (init.row == 0)
      init.row = static_cast<int32_t>(best);
    else if (init.row == static_cast<int32_t>(best))
      init.row = 0;
  }
}

// Checks the gaps between the ranges of one row. Where two ranges follow each other, the steps
// facing the gap must have no support candidate in that direction; if one has, the solution is
// refused. A row with a single range passes, as does an invalid row index or a null ribbon.
bool KROFilletFaceFace::ContinuousRibbonSolution(int32_t row, KROBlendRib* ribbon) {
  if (row < 0 || static_cast<size_t>(row) >= _rows.size() || !ribbon) return true;
  // The row's steps (the ribbon's once it took them, in the same order).
  KROListPtrKROTopRibNuplet& steps = _rows[static_cast<size_t>(row)].nuplets;
  std::vector<size_t> mine;
  for (size_t k = 0; k < _inits.size(); ++k)
    if (_inits[k].row == row) mine.push_back(k);
  for (size_t m = 0; m < mine.size(); ++m) {
    const KROFaceFaceInit& init = _inits[mine[m]];
    // The first range has nothing before it, so its start is not tested.
    if (m > 0 && init.firstChosen >= 1 && init.firstChosen <= steps.Size()) {
      KROTopRibNuplet* n = steps[init.firstChosen];
      ribbon->GetSupportCandidates(-1, 0, n);
      if (ribbon->HasCandidate(-1, 0, n)) return false;
    }
    const size_t next = mine[m] + 1;
    // The next init counts as a neighbour just when it belongs to the same row, since _inits holds
    // the ranges of all rows one after another.
    if (next < _inits.size() && _inits[next].row == row && init.lastChosen >= 1 && init.lastChosen <= steps.Size()) {
      KROTopRibNuplet* n = steps[init.lastChosen];
      ribbon->GetSupportCandidates(1, 0, n);
      if (ribbon->HasCandidate(1, 0, n)) return false;
    }
  }
  return true;
}

// ------------------------------------------------------------ further rows

KROTopRib* KROFilletFaceFace::GetNextRib() {
  // The first call hands out what the base class returns. Each later call looks for a row that is
  // still worth seeding: none ends the sequence with null, and a row that cannot be seeded gives
  // the ribbon at index 0.
  if (!_handedOut) {
    _handedOut = true;
    return KRORibInit::GetNextRib();
  }
  int row = 0;
  if (!StillValidInitalSolution(&row)) return nullptr;
  KROTopRib* last = GetRib(0);
  if (KROBlendRib* further = SeedFurtherRow(row)) return further;
  return last;
}

// Collects the edges shared by a left and a right face and numbers the connected groups they form.
// The work is done once per Init, which resets the flag.
void KROFilletFaceFace::FindRims() {
  if (_rimsFound) return;
  _rimsFound = true;
  for (int32_t i = 1; i <= _leftFaces.Size(); ++i)
    for (int32_t j = 1; j <= _rightFaces.Size(); ++j) {
      if (!_leftFaces[i] || !_rightFaces[j] || _leftFaces[i] == _rightFaces[j]) continue;
      KROListPtrKROCell common;
      _leftFaces[i]->GetCommonBorderCells(_rightFaces[j], common, 1);
      for (int32_t k = 1; k <= common.Size(); ++k) {
        auto* edge = dynamic_cast<KROEdge*>(common[k]);
        // An edge may turn up for more than one pair of faces, and must be entered once so that
        // its position identifies it.
        if (edge && std::find(_rimEdges.begin(), _rimEdges.end(), edge) == _rimEdges.end()) _rimEdges.push_back(edge);
      }
    }
  // Edges meeting at a vertex belong to one rim.
  const size_t n = _rimEdges.size();
  // Union by roots: each edge starts as its own group, and two edges with a common end vertex are
  // merged. Each lookup also shortens the chain it follows.
  std::vector<size_t> root(n);
  for (size_t k = 0; k < n; ++k) root[k] = k;
  auto find = [&](size_t k) {
    while (root[k] != k) k = root[k] = root[root[k]];
    return k;
  };
  std::vector<std::pair<KROVertex*, KROVertex*>> ends(n);
  for (size_t k = 0; k < n; ++k) _rimEdges[k]->GetVertices(&ends[k].first, &ends[k].second);
  for (size_t k = 0; k < n; ++k)
    for (size_t m = k + 1; m < n; ++m) {
      const auto& a = ends[k];
      const auto& b = ends[m];
      // Missing end vertices are skipped, otherwise two closed edges without vertices would be
      // taken as meeting at null.
      const bool meet = (a.first && (a.first == b.first || a.first == b.second)) ||
                        (a.second && (a.second == b.first || a.second == b.second));
      if (meet) root[find(k)] = find(m);
    }
  std::vector<size_t> roots;
  // Roots are renumbered from 0 in the order they are met. With three edges where 0 and 1 meet and
  // 2 stands apart, the roots are {1, 1, 2} and the rim numbers become {0, 0, 1}.
  _rimOfEdge.assign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const size_t top = find(k);
    auto at = std::find(roots.begin(), roots.end(), top);
    if (at == roots.end()) at = roots.insert(roots.end(), top);
    _rimOfEdge[k] = static_cast<int32_t>(at - roots.begin());
  }
}

// Lists the rims that the chosen in steps of a row roll along, each one once. It reads the steps
// through the chosen range, so it has to run before SetList hands them over and the list is
// replaced.
std::vector<int32_t> KROFilletFaceFace::RimsOf(const KROFaceFaceInit& row) {
  FindRims();
  std::vector<int32_t> rims;
  for (int32_t i = row.firstChosen; i >= 1 && i <= row.lastChosen && i <= row.nuplets.Size(); ++i) {
    KROTopRibNuplet* n = row.nuplets[i];
    if (!IsIn(n) || n->GetDimension() < 2) continue;
    auto* one = dynamic_cast<KROFace*>(SupportCell(n, 1));
    auto* two = dynamic_cast<KROFace*>(SupportCell(n, 2));
    if (!one || !two || one == two) continue;
    // The supports of a step may come in either order, so a left and right pair is accepted both
    // ways round. Two faces from the same side do not count.
    const bool leftRight = _leftFaces.Locate(one) && _rightFaces.Locate(two);
    const bool rightLeft = _rightFaces.Locate(one) && _leftFaces.Locate(two);
    if (!leftRight && !rightLeft) continue;
    // The rim of the shared edge nearest the ball's centre mid-step (a
    // face may bound two rims: a sphere drilled right through).
    auto* geo = dynamic_cast<KROBlendGeoNuplet*>(n->GetGeoNuplet());
    KROConnectPiece* piece = geo ? geo->GetConnectPiece() : nullptr;
    KROGeoFactory* factory = GetBody() ? GetBody()->GetFactory() : nullptr;
    // Without the connecting piece or a factory no distance can be measured, so the step
    // contributes no rim.
    if (!piece || !factory) continue;
    double w0 = 0, w1 = 0;
    piece->GetRange(w0, w1);
    const KROMathPoint centre = piece->GetCentre((w0 + w1) / 2);
    KROListPtrKROCell common;
    one->GetCommonBorderCells(two, common, 1);
    int32_t nearest = -1;
    double least = 0;
    for (int32_t k = 1; k <= common.Size(); ++k) {
      const auto at = std::find(_rimEdges.begin(), _rimEdges.end(), common[k]);
      if (at == _rimEdges.end()) continue;
      KROEdge* edge = *at;
      KROCrvParam u0, u1;
      edge->GetVerticesParamsOnEdgeCurve(&u0, &u1);
      // The vertex parameters may run downwards along the curve, so they are sorted to give a
      // valid range. The foot point is then searched on the edge itself and not on the rest of its
      // curve.
      const KROCrvLimits range(std::min(u0.GetParam(), u1.GetParam()), std::max(u0.GetParam(), u1.GetParam()));
      KRODistanceMinPtCrv foot(factory, centre, edge->GetCurve(), &range);
      foot.Run();
      if (foot.GetNumberOfSolutions() < 1) continue;
      const double d = foot.GetDistance(1);
      // Keeps the rim of the closest edge. Distances of 3.0 to an edge of rim 0 and 1.5 to an edge
      // of rim 1 leave nearest at 1; a tie keeps the edge met first.
      if (nearest < 0 || d < least) {
        nearest = _rimOfEdge[static_cast<size_t>(at - _rimEdges.begin())];
        least = d;
      }
    }
    if (nearest >= 0 && std::find(rims.begin(), rims.end(), nearest) == rims.end()) rims.push_back(nearest);
  }
  // The order matters: SeedFurtherRow searches these lists with binary_search.
  std::sort(rims.begin(), rims.end());
  return rims;
}

// Seeds a ribbon from a row that Init left over, in the same order of steps as Init. Returns null
// when the row is out of range, already seeded, without a chosen range, or in conflict with the
// rims of another ribbon.
KROBlendRib* KROFilletFaceFace::SeedFurtherRow(int32_t index) {
  // Index 0 is refused because that row belongs to Init.
  if (index < 1 || static_cast<size_t>(index) >= _rows.size()) return nullptr;
  KROFaceFaceInit& row = _rows[static_cast<size_t>(index)];
  if (row.ribbon || !row.firstChosen || !row.lastChosen || row.lastChosen > row.nuplets.Size()) return nullptr;
  // Every ribbon rolls along a rim of its own: a ball rolling between the
  // sets away from any rim they share (a second ball fitting below a blind
  // hole's rim) is no fillet of theirs, nor is a second ribbon along a rim
  // another one rounds.
  row.rims = RimsOf(row);
  if (row.rims.empty()) return nullptr;
  for (const KROFaceFaceInit& other : _rows) {
    if (!other.ribbon) continue;
    // A seeded ribbon with no known rim could be rolling along any of them, so no further row is
    // seeded beside it.
    if (other.rims.empty()) return nullptr;
    for (int32_t rim : other.rims)
      if (std::binary_search(row.rims.begin(), row.rims.end(), rim)) return nullptr;
  }
  auto* ribbon = new KROBlendRib(static_cast<KROBlendMacroTool*>(GetMacroTool()), _propagation, 0);
  AddRib(ribbon);
  ribbon->SetPropagationMode(0);
  if (GetSkinMode()) ribbon->SetSkinMode();
  ribbon->SetList(row.nuplets, row.firstChosen, row.lastChosen, 1);
  row.nuplets.RemoveAll();
  row.nuplets.Append(ribbon->GetNupletList());
  row.ribbon = ribbon;
  if (ribbon->GetNbNuplets() > 1 && ribbon->GetStartOfRib() && ribbon->GetEndOfRib()) ribbon->UpdateLocation();
  Trace("KROFilletFaceFace::SeedFurtherRow row ", index);
  if (!ContinuousRibbonSolution(index, ribbon)) return nullptr;
  return ribbon;
}

// Drops the waiting rows that the seeded ribbons already cover, then reports the first one left
// through out. Returns false when no row remains.
bool KROFilletFaceFace::StillValidInitalSolution(int* out) {
  std::vector<int32_t> c;
  std::vector<KROListPtrKROTopRibNuplet> lists;
  // Starting at row 1 leaves 0 free to mark a dropped row in c. The lists run parallel to c, so
  // position k means the same row in both.
  for (size_t r = 1; r < _rows.size(); ++r) {
    if (_rows[r].ribbon) continue;
    c.push_back(static_cast<int32_t>(r));
    lists.emplace_back();
    lists.back().Append(_rows[r].nuplets);
  }
  KROListPtrKROTopRibNuplet identical;
  size_t removed = 0;
  for (size_t k = 0; k < c.size(); ++k) {
    // Both tests must hold, and the second runs just when the first has succeeded. The first
    // compares with the steps of the ribbons, the second with the steps held by the other rows.
    if (RedundantInitSolution(lists[k], identical) && RedundantInitSolution(c[k], lists[k])) {
      Trace("Suppression des inits redendant no ", c[k]);
      CleanInits(c[k]);
      c[k] = 0;
      // The copy holds the pointers that CleanInits has just deleted, so it has to be emptied
      // before the lists are handed on below.
      lists[k].RemoveAll();
      ++removed;
    }
  }
  if (removed < c.size()) {
    std::vector<KROListPtrKROTopRibNuplet*> pointers;
    for (KROListPtrKROTopRibNuplet& l : lists) pointers.push_back(&l);
    for (size_t i = 0; i < _rows.size(); ++i) {
      if (!_rows[i].ribbon) continue;
      KRORawCollint covered;
      InitalSolutionAnalysis(_rows[i].ribbon, pointers.data(), static_cast<int32_t>(pointers.size()), covered,
                             &identical);
      Trace("Analyse de redendace par rapport a init ", static_cast<long>(i));
      Trace("Nombre des solutions init redendantes trouvee", covered.Size());
      for (int32_t k = 1; k <= covered.Size(); ++k) {
        // The result holds positions in c counted from 0, not row numbers. With c = {1, 3}, a
        // value of 1 stands for row 3.
        const int32_t f = covered[k];
        if (f < 0 || static_cast<size_t>(f) >= c.size()) continue;
        Trace("Suppression des inits redendant no ", c[static_cast<size_t>(f)]);
        Trace("Numero dans LocalInits ", f);
        if (c[static_cast<size_t>(f)]) {
          CleanInits(c[static_cast<size_t>(f)]);
          c[static_cast<size_t>(f)] = 0;
        }
      }
    }
  }
  Trace("KROFilletFaceFace::StillValidInitalSolution Recherche d'une solution init a traiter\n");
  for (int32_t k : c)
    if (k) {
      if (out) *out = k;
      Trace("KROFilletFaceFace::StillValidInitalSolution nouvelle init ", k);
      return true;
    }
  return false;
}

// Every in step must be covered by an in step of some seeded ribbon; the first that is not ends
// the test with false. Steps that are not in are passed over, so a list without in steps counts as
// redundant.
bool KROFilletFaceFace::RedundantInitSolution(KROListPtrKROTopRibNuplet& nuplets,
                                              KROListPtrKROTopRibNuplet& identical) {
  for (int32_t p = 1; p <= nuplets.Size(); ++p) {
    KROTopRibNuplet* n = nuplets[p];
    if (!IsIn(n)) continue;
    CheckSupportCount(n);
    bool covered = false;
    // Covered by any ribbon seeded so far.
    for (size_t r = 0; r < _rows.size() && !covered; ++r) {
      KROTopRib* ribbon = _rows[r].ribbon;
      if (!ribbon) continue;
      for (int32_t a = 1; a <= n->GetDimension() && !covered; ++a) {
        KRORawCollint using_, supports;
        // Asking the ribbon for the steps that use a cell narrows the search before Covers
        // compares all supports. A null cell leaves the list empty.
        if (KROCell* cell = SupportCell(n, a)) ribbon->NupletsUsingCell(cell, using_, supports);
        for (int32_t k = 1; k <= using_.Size() && !covered; ++k) {
          KROTopRibNuplet* m = ribbon->GetNuplet(using_[k]);
          if (!IsIn(m) || !Covers(m, n)) continue;
          covered = true;
          // Identical tracks do not decide the coverage; they just add the step to the list that
          // InitalSolutionAnalysis receives later.
          if (ExoticIdenticalTracks(n, m) && !identical.Locate(n)) identical.Append(n);
        }
      }
    }
    if (!covered) return false;
  }
  return true;
}

// Compares the candidate with each other row. A row on the same supports must share its geometry
// too, or the candidate is kept; a row without common supports has no say.
bool KROFilletFaceFace::RedundantInitSolution(int32_t candidate, KROListPtrKROTopRibNuplet& nuplets) {
  if (_rows.empty()) return true;
  // A row that seeded a ribbon keeps only the steps its ribbon holds.
  for (KROFaceFaceInit& seeding : _rows) {
    if (!seeding.ribbon) continue;
    KROListPtrKROTopRibNuplet& held = seeding.ribbon->GetNupletList();
    // Runs from the end because removing a position shifts the ones after it. The entries are
    // removed without deleting the steps.
    for (int32_t i = seeding.nuplets.Size(); i >= 1; --i)
      if (!seeding.nuplets[i] || !held.Locate(seeding.nuplets[i])) seeding.nuplets.RemovePosition(i);
  }
  bool result = true;
  for (size_t i = 0; i < _rows.size() && result; ++i) {
    if (static_cast<int32_t>(i) == candidate) continue;
    std::vector<int32_t> pairs;
    if (SameSupports(_rows[i], nuplets, pairs)) result = SameGeoNuplets(_rows[i], nuplets, pairs);
  }
  return result;
}

// Pairs each in step of the list with the first in step of the row that covers it. Positions are
// stored flat, row first: {2, 1, 5, 3} pairs row step 2 with list step 1, and row step 5 with list
// step 3.
bool KROFilletFaceFace::SameSupports(const KROFaceFaceInit& row, KROListPtrKROTopRibNuplet& nuplets,
                                     std::vector<int32_t>& pairs) {
  pairs.clear();
  for (int32_t p = 1; p <= nuplets.Size(); ++p) {
    KROTopRibNuplet* n = nuplets[p];
    if (!IsIn(n)) continue;
    CheckSupportCount(n);
    for (int32_t i = 1; i <= row.nuplets.Size(); ++i) {
      KROTopRibNuplet* m = row.nuplets[i];
      if (!IsIn(m) || !Covers(m, n)) continue;
      pairs.push_back(i);
      pairs.push_back(p);
      break;
    }
  }
  return !pairs.empty();
}

bool KROFilletFaceFace::SameGeoNuplets(const KROFaceFaceInit& row, KROListPtrKROTopRibNuplet& nuplets,
                                       const std::vector<int32_t>& pairs) {
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    KROTopRibNuplet* m = row.nuplets[pairs[k]];
    KROTopRibNuplet* n = nuplets[pairs[k + 1]];
    // The geometry is compared by pointer: two separate objects describing the same shape count as
    // different. One such pair, or a null step, settles the answer.
    if (!m || !n || m->GetGeoNuplet() != n->GetGeoNuplet()) return false;
  }
  return true;
}

// Fills two parallel lists of support indices: entry k of both names the same cell, seen from n
// and from m. For n on (A, B) and m on (B, C) they become {2} and {1}.
void KROFilletFaceFace::GetCommonSupports(KROTopRibNuplet* n, KROTopRibNuplet* m, std::vector<int32_t>& inN,
                                          std::vector<int32_t>& inM) {
  for (int32_t j = 1; j <= m->GetDimension(); ++j) {
    KROCell* cell = SupportCell(m, j);
    for (int32_t a = 1; a <= n->GetDimension(); ++a)
      if (cell && SupportCell(n, a) == cell) {
        inN.push_back(a);
        inM.push_back(j);
        break;
      }
  }
}

// Looks for a support common to both steps on which both tracks are points that coincide. One such
// support is enough; those with missing vertices or points are passed over.
bool KROFilletFaceFace::ExoticIdenticalTracks(KROTopRibNuplet* n, KROTopRibNuplet* m) {
  std::vector<int32_t> inN, inM;
  GetCommonSupports(n, m, inN, inM);
  KROTopRibGeoNuplet* gn = n->GetGeoNuplet();
  KROTopRibGeoNuplet* gm = m->GetGeoNuplet();
  if (!gn || !gm) return false;
  KROGeoFactory* factory = GetBody() ? GetBody()->GetFactory() : nullptr;
  if (!factory) return false;
  for (size_t k = 0; k < inN.size(); ++k) {
    if (gn->GetTrackDimension(inN[k]) != 0 || gm->GetTrackDimension(inM[k]) != 0) continue;
    // Both tracks are points: they are identical where their contacts'
    // end vertices coincide within the resolution.
    KROSupContact a, b;
    n->GetSupContact(1, 0, inN[k], a);
    m->GetSupContact(1, 0, inM[k], b);
    KROVertex* va = a.GetEndVertex();
    KROVertex* vb = b.GetEndVertex();
    if (!va || !vb || !va->GetPoint() || !vb->GetPoint()) continue;
    const KROMathVector d = va->GetPoint()->GetMathPoint() - vb->GetPoint()->GetMathPoint();
    if (d.Norm() <= factory->GetResolution()) return true;
  }
  return false;
}

// Row 0 is left to the caller, since after seeding its steps belong to the ribbon. The rows
// themselves stay in place, emptied, so their indices remain valid.
void KROFilletFaceFace::CleanAllInits() {
  for (size_t r = 1; r < _rows.size(); ++r)
    if (!_rows[r].ribbon) DeleteAll(_rows[r].nuplets);
}

// Empties one row but keeps its entry, because c in StillValidInitalSolution and the row numbers
// in _inits refer to rows by position.
void KROFilletFaceFace::CleanInits(int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= _rows.size()) return;
  KROFaceFaceInit& r = _rows[static_cast<size_t>(row)];
  if (r.ribbon)
    r.nuplets.RemoveAll();
  else
    DeleteAll(r.nuplets);
}

// ------------------------------------------------------------ matching and updates

bool KROFilletFaceFace::IsMatching(KROTopRibNuplet* nuplet) {
  auto* n = dynamic_cast<KROBlendNuplet*>(nuplet);
  return n && (n->GetGlobalSolType() & KROBlendNuplet::SolIn) && n->FaceMatching(_leftFaces, _rightFaces);
}

void KROFilletFaceFace::Update(KROBody* body, KROPLXJournalList* journal, KROCellHashTable* table) {
  KRORibInit::Update(body, journal, table);
}

// Replaces the bodies and shells after a change of body. The two shell lists correspond by
// position: a left shell found at position 2 of domains becomes otherDomains[2]. A shell that is
// not found, or has no counterpart at its position, stays as it is.
void KROFilletFaceFace::UpdateSupports(const KROListPtrKROBody& bodies, KROBody* body,
                                       const KROListPtrKRODomain& domains, const KROListPtrKRODomain& otherDomains) {
  if (bodies.Locate(_leftBody)) _leftBody = body;
  if (bodies.Locate(_rightBody)) _rightBody = body;
  if (const int32_t i = domains.Locate(_leftDomain); i > 0 && i <= otherDomains.Size()) _leftDomain = otherDomains[i];
  if (const int32_t i = domains.Locate(_rightDomain); i > 0 && i <= otherDomains.Size())
    _rightDomain = otherDomains[i];
}
