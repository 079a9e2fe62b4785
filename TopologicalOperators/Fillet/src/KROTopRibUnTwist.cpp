// The twisted areas of a blend ribbon and their untwisting.
#include "KROTopRibUnTwist.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROEntryPoint.h"
#include "KROEnvironment.h"
#include "KROError.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROIntersectRib.h"
#include "KROMathPoint.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibUnTwistVFill.h"
#include "KROWire.h"

// Gathers the twisted stretches of a blend ribbon as areas and repairs them one by one, each
// through its own KROTopRibUnTwistVFill. Append fills parallel lists indexed from 1, so one index
// finds an area's side, nuplet range, end parameters, contact and filling. Run first looks for the
// crossing of the tracks on either side of each area, then builds and runs the fillings; the
// splitting edges, splitting vertices and diagnostics are read from those fillings, so Run has to
// come first. Areas must be appended in rising order along the ribbon, because FindCrossing takes
// its search limits from the neighbouring entries.
KRO_DEFINE_CLASS_POOL(KROTopRibUnTwist, 10)

namespace {

// A whole, non-negative decimal number that fits; anything else is 0.
uint32_t ReadConfig(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would reject
  // a good number. "12" gives 12; "12a" stops at the letter and gives 0.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno == ERANGE || end == text || *end != '\0' || value < 0 || value > static_cast<long>(UINT32_MAX)) return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

// Read once, during static initialisation. A value other than 0 lets Run look up the filling entry
// point when the caller passes no function; 2 also makes KROTopRibUnTwistVFill::Run skip the zip.
uint32_t KROTopRibUnTwist::KROTopRibUnTwistConfig = ReadConfig(KROGetEnv("KROTopRibUnTwistConfig"));

KROTopRibUnTwist::KROTopRibUnTwist(KROBlendRib* ribbon, short sideToKeep) : _ribbon(ribbon), _sideToKeep(sideToKeep) {}

KROTopRibUnTwist::~KROTopRibUnTwist() {
  for (int a = 1; a <= _fillings.Size(); ++a) {
    // A filling object owns its area's contact; a contact without one is
    // the untwist's.
    if (_fillings[a])
      delete _fillings[a];
    else
      delete[] _contacts[a];
  }
  // Append allocates both parameters of an area together, so the two lists have the same length
  // and one loop frees them.
  for (int a = 1; a <= _startParams.Size(); ++a) {
    delete _startParams[a];
    delete _endParams[a];
  }
  delete _diagnostic;
  _ribbon = nullptr;
}

// The parameters are copied onto the heap and owned here. Contact and filling start as null and
// are set by FindCrossing and Run.
void KROTopRibUnTwist::Append(int start, int end, const KROCrvParam& startParam, const KROCrvParam& endParam,
                              int side) {
  for (int a = 1; a <= _ends.Size(); ++a) {
    // An area that starts just after a known one on the same side extends it. With 3 to 5 stored
    // on side 1, appending 6 to 8 on side 1 gives 3 to 8 with the old start parameter and the new
    // end parameter.
    if (_ends[a] == start - 1 && _sides[a] == side) {
      _ends[a] = end;
      *_endParams[a] = endParam;
      return;
    }
  }
  _sides.Append(side);
  _starts.Append(start);
  _ends.Append(end);
  _startParams.Append(new KROCrvParam(startParam));
  _endParams.Append(new KROCrvParam(endParam));
  _contacts.Append(nullptr);
  _fillings.Append(nullptr);
}

unsigned char KROTopRibUnTwist::IsNupletTwisted(int index) const {
  for (int a = 1; a <= _starts.Size(); ++a)
    if (_starts[a] <= index && index <= _ends[a]) return 1;
  return 0;
}

// The two indices are ignored: the answer depends only on whether the vertex's point lies within
// the tolerance of a crossing found by FindCrossing. Squared distances are compared, which saves
// the root.
unsigned char KROTopRibUnTwist::IsUnTwist(int, int, KROVertex* vertex, double tolerance) const {
  if (!vertex || !vertex->GetPoint()) return 0;
  const KROMathPoint at = vertex->GetPoint()->GetMathPoint();
  for (int a = 1; a <= _contacts.Size(); ++a) {
    const KROSupContact* contact = _contacts[a];
    KROVertex* end = contact ? contact[0].GetEndVertex() : nullptr;
    if (end && end->GetPoint() && end->GetPoint()->GetMathPoint().SquareDistanceTo(at) <= tolerance * tolerance)
      return 1;
  }
  return 0;
}

void KROTopRibUnTwist::Run(KROShell* skin, KROShell* newShell, KROFillingFunction fill,
                           KROPLXJournalList* journal) {
  const int count = static_cast<int>(GetTwistCount());
  if (count > 0 && !fill && KROTopRibUnTwistConfig != 0) {
    if (KROEntryPointFct entry = KROGetEntryPoint("SurfaceTopoOps", "KROC1SingleFaceFilling", nullptr, 1, 1))
      fill = reinterpret_cast<KROFillingFunction>(entry);
  }
  KROBlendMacroTool* macro = _ribbon ? _ribbon->GetBlendMacroTool() : nullptr;
  if (count > 0 && !macro) KRO_FILLET_RAISE(KROFilletBadRollingSide);
  for (int a = 1; a <= count; ++a) {
    // An area that already has its filling is left alone here and below, so a repeated Run neither
    // recomputes its contact nor builds it twice.
    if (_fillings[a]) continue;
    const int n = macro->GetNbRollingSupp();
    int other = 0;
    if (macro->GetPosRolling(1) == _sides[a])
      other = macro->GetPosRolling(n);
    else if (macro->GetPosRolling(n) == _sides[a])
      other = macro->GetPosRolling(1);
    // The twisted side must be the first or last rolling position. Otherwise the whole run stops
    // before a new filling is built, and GetDiagnostic(0) reports the stored code.
    if (!other) {
      delete _diagnostic;
      _diagnostic = new int(KROUnTwistBadSides);
      return;
    }
    FindCrossing(a, other);
  }
  // The first error is kept as a clone and later ones are flushed, so a failing area does not stop
  // the remaining ones from being tried. The kept error is thrown after the loop.
  KROError* retained = nullptr;
  for (int a = 1; a <= count; ++a) {
    if (_fillings[a]) continue;
    // The stored indices date from before the fillings inserted nuplets, so they are shifted by
    // what earlier areas created. The filling takes over the contact and deletes it in its
    // destructor; _contacts keeps the same pointer for reading.
    _fillings[a] = new KROTopRibUnTwistVFill(_ribbon, _sideToKeep, skin, newShell, GetNupletNewIndex(_starts[a]),
                                             *_startParams[a], GetNupletNewIndex(_ends[a]), *_endParams[a],
                                             _contacts[a], _sides[a], fill, journal);
    try {
      _fillings[a]->Run();
      _fillings[a]->GetCreatedNupletsList(_created);
    } catch (const KROErrorThrow& e) {
      if (!retained)
        retained = e.Get()->CloneSelf();
      else
        e.Get()->Flush();
    }
  }
  if (retained) {
    if (retained->IsAKindOf("TopologicalOperatorsInternalError")) {
      retained->Flush();
      (new KROTopOpIntError("TopOpIntTwistedRibbon ", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    }
    retained->Throw(__FILE__, __LINE__, nullptr);
  }
  for (int a = 1; a <= count; ++a)
    if (_fillings[a]) _fillings[a]->GetChangedNupletsList(_changed);
}

void KROTopRibUnTwist::FindCrossing(int a, int other) {
  KROBlendRib* rib = _ribbon;
  const int count = static_cast<int>(GetTwistCount());
  const int32_t n = rib->GetNbNuplets();
  const bool closed = rib->IsClosed() == KROTopRib::TypeClosed;
  // The search is limited to the untwisted stretches beside the area. With areas 4 to 5 and 9 to
  // 10 on a ribbon of 1 to 12, area 1 intersects nuplets 1 to 3 with nuplets 6 to 8.
  const int32_t b = a == 1 ? rib->GetStartOfRib() : _ends[a - 1] + 1;
  const int32_t c = a == count ? rib->GetEndOfRib() : _starts[a + 1] - 1;
  int32_t before = _starts[a] - 1, after = _ends[a] + 1;
  // On a closed ribbon the neighbour of the first nuplet is the last one and the reverse. On an
  // open ribbon an area touching an end has no second stretch, so no contact is set.
  if (before <= 0 && closed) before = n;
  if (after > n && closed) after = 1;
  if (before <= 0 || after > n) return;
  std::vector<KROIntersectRib::ContactPair> contacts;
  // The stretches are intersected as they are first; extrapolation is tried only when that finds
  // nothing.
  for (bool extrapolate : {false, true}) {
    KROIntersectRib inter(rib, -1, b, before, other);
    inter.SetVsRib(rib, 1, after, c, other);
    inter.SetExtrapol(extrapolate);
    KRORawCollint first, second;
    contacts.clear();
    inter.Run(contacts, first, second);
    if (!contacts.empty()) break;
  }
  // Several crossings would be ambiguous, so just a single one is kept. The pair is an array of
  // two, which is why its owners use delete[].
  if (contacts.size() != 1) return;
  KROSupContact* crossing = new KROSupContact[2];
  crossing[0] = contacts.front().first;
  crossing[1] = contacts.front().second;
  if (KROTopRibMacroTool* macro = rib->GetMacroTool())
    if (KROBody* body = macro->GetCreationBody()) crossing[0].AddRefOnEndVertex(body);
  _contacts[a] = crossing;
}

// Index 0 asks for the whole ribbon: the code stored by Run if there is one, else the first area
// that is not done. With no areas the answer is KROUnTwistDone.
KROTopRibUnTwistDiagnostic KROTopRibUnTwist::GetDiagnostic(int index) {
  if (index == 0) {
    if (_diagnostic) return static_cast<KROTopRibUnTwistDiagnostic>(*_diagnostic);
    for (int a = 1; a <= _fillings.Size(); ++a) {
      if (!_fillings[a]) return KROUnTwistIncomplete;
      const KROTopRibUnTwistDiagnostic d = _fillings[a]->GetDiagnostic();
      if (d != KROUnTwistDone) return d;
    }
    return KROUnTwistDone;
  }
  if (index < 1 || index > _fillings.Size() || !_fillings[index]) return KROUnTwistNoFilling;
  return _fillings[index]->GetDiagnostic();
}

void KROTopRibUnTwist::GetTwist(int index, int& side, KROSupContact*& contact) const {
  if (index < 1 || index > _sides.Size()) return;
  // Gives the side opposite the twisted one: 1 becomes 2 and 2 becomes 1. The contact stays owned
  // here and may be null; a bad index leaves both outputs as they were.
  side = 3 - _sides[index];
  contact = _contacts[index];
}

short KROTopRibUnTwist::GetSplittingEdgesOnRibbon(int index, short support, KROListPtrKROEdge& edges) {
  if (index < 1 || index > _fillings.Size() || !_fillings[index]) return 2;
  return _fillings[index]->GetSplittingEdgesOnRibbon(support, edges);
}

void KROTopRibUnTwist::GetSplittingEdgesOnPart(int index, KROListPtrKROEdge& edges) {
  if (index >= 1 && index <= _fillings.Size() && _fillings[index]) _fillings[index]->GetSplittingEdgesOnPart(edges);
}

void KROTopRibUnTwist::GetSplittingVerticesOnRibbon(int index, KROListPtrKROVertex& vertices,
                                                    KROListPtrKROEdge& edges) {
  if (index >= 1 && index <= _fillings.Size() && _fillings[index])
    _fillings[index]->GetSplittingVerticesOnRibbon(vertices, edges);
}

// Each created index is compared with the index given, not with the running result. With 3 and 7
// created, 5 becomes 6 and 7 becomes 9.
int KROTopRibUnTwist::GetNupletNewIndex(int index) const {
  int shifted = index;
  for (int i = 1; i <= _created.Size(); ++i)
    if (_created[i] <= index) ++shifted;
  return shifted;
}

// Only areas whose untwisting did not succeed get wires, one per rolling position, holding the
// track edges of their nuplets.
void KROTopRibUnTwist::CreateTwistedTrack(KROListPtrKRODomain& domains) {
  KROBlendMacroTool* macro = _ribbon ? _ribbon->GetBlendMacroTool() : nullptr;
  KROBody* body = _ribbon ? _ribbon->GetCreationBody() : nullptr;
  if (!macro || !body) return;
  for (int a = 1; a <= _starts.Size(); ++a) {
    if (GetDiagnostic(a) == KROUnTwistDone) continue;
    std::vector<KROWire*> wires;
    KROListPtrKROCell used;
    const int32_t last = std::max(_starts[a], _ends[a]);
    for (int32_t i = _starts[a]; i <= last; ++i) {
      KROTopRibNuplet* nuplet = _ribbon->GetNuplet(i);
      if (!nuplet) continue;
      for (int32_t p = 1; p <= nuplet->GetDimension(); ++p) {
        if (p > macro->GetNbRollingSupp()) break;
        int orientation = 1;
        KROEdge* edge = dynamic_cast<KROEdge*>(nuplet->GetTrack(macro->GetPosRolling(p), &orientation));
        // Neighbouring nuplets can share a track edge; it goes into a wire once per area.
        if (!edge || used.Locate(edge)) continue;
        used.Append(edge);
        if (wires.size() < static_cast<size_t>(p)) wires.resize(static_cast<size_t>(p), nullptr);
        KROWire*& wire = wires[static_cast<size_t>(p - 1)];
        // Wires are created on their first edge, so a position without edges adds no empty domain
        // to the body.
        if (!wire) wire = body->CreateWire();
        wire->AddCell(edge, static_cast<int16_t>(orientation >= 0 ? 1 : -1));
      }
    }
    for (KROWire* wire : wires) {
      if (!wire) continue;
      body->AddDomain(wire);
      domains.Append(wire);
    }
  }
}

// Replaces the track opposite the twisted side by the crossing vertex on each nuplet of an area
// that has a contact. Side 3 is skipped because 3 - 3 names no side.
void KROTopRibUnTwist::ModifyTwistedRibbonWithIntersectionVertices() {
  for (int a = 1; a <= _contacts.Size(); ++a) {
    const KROSupContact* contact = _contacts[a];
    if (!contact || _sides[a] == 3) continue;
    KROVertex* crossing = contact[0].GetEndVertex();
    const int step = _ends[a] < _starts[a] ? -1 : 1;
    for (int32_t i = _starts[a];; i += step) {
      if (KROTopRibNuplet* nuplet = _ribbon->GetNuplet(i)) nuplet->SwapTrack(3 - _sides[a], crossing);
      // The end test follows the work, so an area of one nuplet is still treated once.
      if (i == _ends[a]) break;
    }
  }
}

// Brings the stored contacts up to date after an operation recorded in the journal, cell by cell:
// support, link, track.
void KROTopRibUnTwist::UpdateWithJournal(KROPLXJournalList* journal) {
  if (!journal) return;
  static const char* const kModified[3] = {"KROTopRibUnTwist::UpdateWithJournal :Modif du support  :",
                                           "KROTopRibUnTwist::UpdateWithJournal :Modif du LinkCell  :",
                                           "KROTopRibUnTwist::UpdateWithJournal :Modif du TrackCell  :"};
  static const char* const kVanished[3] = {nullptr, "KROTopRibUnTwist::UpdateWithJournal :Modif de la link  :",
                                           "KROTopRibUnTwist::UpdateWithJournal :Modif de la trace  :"};
  for (int a = 1; a <= _contacts.Size(); ++a) {
    KROSupContact* contact = _contacts[a];
    if (!contact) continue;
    for (int k = 0; k < 2; ++k) {
      KROCell* cells[3] = {contact[k].GetBaseCell(), contact[k].GetLinkCell(), contact[k].GetTrackCell()};
      for (int c = 0; c < 3; ++c) {
        if (!cells[c]) continue;
        // One image replaces the cell and several raise an error, since a contact can name just
        // one cell of each kind.
        const KROListPtrKROGeometry lasts = journal->FindLasts(cells[c], 0);
        if (lasts.Size() > 1) KRO_FILLET_RAISE(KROFilletBadTopology);
        if (lasts.Size() == 1) {
          KROCell* image = dynamic_cast<KROCell*>(lasts[1]);
          if (image && image != cells[c]) {
            if (KROFilletTracing())
              KROPLXOutput::_std_out << kModified[c] << static_cast<long>(cells[c]->GetPersistentTag()) << " par "
                                     << static_cast<long>(image->GetPersistentTag()) << "\n";
            cells[c] = image;
          }
        } else if (c > 0) {
          if (KROFilletTracing()) KROPLXOutput::_std_out << kVanished[c] << " par NULL\n";
          // A link or track cell without an image is dropped, while a support without one is kept.
          cells[c] = nullptr;
        }
      }
      // The contact is rebuilt whole, with its end vertex and contact type carried over. The
      // support is slot 0 of the array but the fourth argument.
      contact[k] = KROSupContact(contact[k].GetEndVertex(), cells[1], cells[2], cells[0], contact[k].GetContactType());
    }
  }
}
