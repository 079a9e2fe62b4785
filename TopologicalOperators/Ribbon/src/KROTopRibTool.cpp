/*
 * Keeps what a ribbon step needs while its nuplets are computed: initial and exit contacts,
 * quality bits per contact, and a cached walk of the cells around a vertex. For a new nuplet,
 * GetContacts picks the source (the tool's own arrays, the macro tool's exits or the previous
 * nuplet) and BuildContacts moves contacts onto the new supports where needed. Exit contacts
 * stored in the tool take precedence over the macro tool's. Index 0 stands for the initial contact
 * and exits count from 1, in the qualities as in the parameter table. Contact arrays handed to the
 * tool become its property until Clear or destruction.
 */
#include "KROTopRibTool.h"

#include <algorithm>

#include "KROCell.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROGeometry.h"
#include "KROMathDirection.h"
#include "KRORibErrors.h"
#include "KROSupContact.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibNupletCand.h"
#include "KROFace.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROVertexRadialIterator.h"

namespace {

// A second initial contact array, or a nuplet of another dimension.
constexpr unsigned int kBadTopology = 0x20002;

// The support's cell carries the same geometry as the other's, in the same
// sense once the supports' orientations are counted.
bool SameSupport(const KROTopRibSupport* a, const KROTopRibSupport* b) {
  KROCell* ca = a->GetSuppCell();
  KROCell* cb = b->GetSuppCell();
  // With one shared cell the geometry's sense is the same on both sides, so comparing the
  // orientations is enough.
  if (ca == cb) return static_cast<int16_t>(a->GetOrientation()) == static_cast<int16_t>(b->GetOrientation());
  if (!ca || !cb) return false;
  int16_t sa = 1, sb = 1;
  KROGeometry* ga = ca->GetGeometry(&sa);
  KROGeometry* gb = cb->GetGeometry(&sb);
  // Orientation 1 on a cell of sense -1 matches orientation -1 on a cell of sense 1, since both
  // products are -1. Two cells without geometry do not match.
  return ga && ga == gb && static_cast<int16_t>(a->GetOrientation() * sa) == static_cast<int16_t>(b->GetOrientation() * sb);
}

}  // namespace

// The body list is kept by address, so it must outlive the tool.
KROTopRibTool::KROTopRibTool(KROTopRibMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& bodies,
                             const KROListPtrKRODomain& domains)
    : _creationBody(creationBody), _bodies(&bodies), _domains(domains), _macroTool(macroTool) {}

// A kernel error raised during the cleanup is reported here, because letting it leave a destructor
// would end the program.
KROTopRibTool::~KROTopRibTool() {
  try {
    DropContacts();
    DropWalk();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
}

// The tool owns these arrays, so whoever hands them over must have allocated them with new[]. The
// cast gives delete[] the element type it needs.
void KROTopRibTool::DropContacts() {
  delete[] _initContacts;
  _initContacts = nullptr;
  delete[] _initDirections;
  _initDirections = nullptr;
  for (int i = 1; i <= _exitContacts.Size(); ++i) delete[] static_cast<KROSupContact*>(_exitContacts[i]);
  _exitContacts.RemoveAll();
}

// The previous nuplet is forgotten but not deleted. An exit count of -1 means "not counted yet"
// and makes GetNbExitContact count again.
void KROTopRibTool::Clear() {
  _prev = nullptr;
  DropContacts();
  _qualities.RemoveAll(KROCollecKeepMemory);
  _nbExits = -1;
  DropWalk();
}

// Once the iterator is null no walk counts as cached, so the stop flag needs no reset.
void KROTopRibTool::DropWalk() {
  delete _walkIterator;
  _walkIterator = nullptr;
  _walkBody = nullptr;
  _walkVertex = nullptr;
  _walkEdge = nullptr;
  _walkFace = nullptr;
  _adjacentEdges.RemoveAll();
  _adjacentFaces.RemoveAll();
}

// Appends the edges and faces around the vertex to the caller's lists. The returned iterator
// belongs to the tool and dies with the cached walk, at the latest when another vertex or body is
// asked for.
KROVertexRadialIterator* KROTopRibTool::GetAdjacentCells(KROBody* body, KROVertex* vertex, bool refresh,
                                                         KROEdge* startEdge, KROFace* startFace, bool stop,
                                                         int32_t side, KROListPtrKROCell& edges,
                                                         KROListPtrKROCell& faces) {
  if (!vertex || !body) return nullptr;
  // Without refresh, a walk of the same vertex and body is reused even when the start edge, start
  // face or stop flag differ. With refresh, those three must match as well.
  const bool cached = _walkIterator && _walkVertex == vertex && _walkBody == body &&
                      (!refresh || (startEdge == _walkEdge && startFace == _walkFace && stop == _walkStop));
  if (!cached) {
    DropWalk();
    _walkBody = body;
    _walkVertex = vertex;
    _walkEdge = startEdge;
    _walkFace = startFace;
    _walkStop = stop;
    _walkIterator = vertex->CreateRadialIterator(body);
    Walk(startFace, stop, side);
  }
  // The macro tool adds its candidates to the caller's lists and not to the cached ones, so it is
  // asked again on a cached walk too.
  for (int i = 1; i <= _adjacentEdges.Size(); ++i) edges.Append(_adjacentEdges[i]);
  for (int i = 1; i <= _adjacentFaces.Size(); ++i) faces.Append(_adjacentFaces[i]);
  if (_macroTool) _macroTool->GetSupportCandidatesOfInitialShell(vertex, startFace, edges, faces);
  return _walkIterator;
}

// The edge itself goes into the edge list beside the faces it bounds. Nothing is cached here.
void KROTopRibTool::GetAdjacentCells(KROBody* body, KROEdge* edge, KROFace* face, KROListPtrKROCell& edges,
                                     KROListPtrKROCell& faces) {
  if (!body || !edge) return;
  edge->GetBnddFaces(body, faces);
  edges.Append(edge);
  if (_macroTool) _macroTool->GetSupportCandidatesOfInitialShell(edge, face, edges, faces);
}

// Returns the cells around the cached vertex as one ordered fan that holds the start face if there
// is one. It tries the kernel's own start, then the free edges, then the start face's edges, and
// takes the first fan that fits.
std::vector<KROCell*> KROTopRibTool::StartFan(KROFace* startFace) {
  auto walkFrom = [&](KROEdge* edge, KROFace* face) {
    std::vector<KROCell*> cells;
    try {
      // A refused start gives an empty fan, so the search simply goes on with the next edge.
      _walkIterator->SetStart(edge, face);
    } catch (const KROErrorThrow&) {
      return cells;  // the face's loop does not leave the vertex along the edge
    }
    for (KROCell* c = _walkIterator->Next(); c; c = _walkIterator->Next()) cells.push_back(c);
    return cells;
  };
  auto holds = [&](const std::vector<KROCell*>& cells) {
    return std::find(cells.begin(), cells.end(), startFace) != cells.end();
  };
  // The kernel's start: a free edge when the vertex has one.
  std::vector<KROCell*> fan = walkFrom(nullptr, nullptr);
  if (!startFace || fan.empty() || holds(fan)) return fan;
  // Several fans meet at the vertex (they part at free edges): the start
  // face's own, walked from the free edge that opens it, else (a closed
  // fan) from the start face.
  KROListPtrKROCell around;
  _walkVertex->GetBnddCells(_walkBody, around, 1);
  for (int i = 1; i <= around.Size(); ++i) {
    KROListPtrKROCell faces;
    static_cast<KROEdge*>(around[i])->GetBnddFaces(_walkBody, faces);
    // An edge bounding a single face in this body is free, and an open fan can be walked whole
    // from it.
    if (faces.Size() != 1) continue;
    fan = walkFrom(static_cast<KROEdge*>(around[i]), static_cast<KROFace*>(faces[1]));
    if (holds(fan)) return fan;
  }
  KROListPtrKROCell own;
  KROTopTools::GetBnddEdgesOnFace(_walkVertex, startFace, own);
  for (int i = 1; i <= own.Size(); ++i) {
    fan = walkFrom(static_cast<KROEdge*>(own[i]), startFace);
    if (holds(fan)) return fan;
  }
  // No walk reaches the start face, so Walk will find nothing to take and the adjacent lists stay
  // empty.
  return {};
}

// Fills the cached edge and face lists from the fan, in an order that begins next to the start
// face.
void KROTopRibTool::Walk(KROFace* startFace, bool stop, int32_t side) {
  // The fan: e1 f1 e2 f2 ... fn when it closes, e1 f1 ... fn e(n+1) from
  // free edge to free edge.
  std::vector<KROCell*> fan = StartFan(startFace);
  // An open fan ends with an edge and a closed one with a face. A lone edge is not treated as
  // open.
  const bool open = !fan.empty() && fan.back()->GetDimension() == 1 && fan.size() > 1;
  // The macro tool is asked about free edges only for a real side, numbered from 1.
  const bool stopAtFree = stop || (_macroTool && side >= 1 && _macroTool->IsStoppedByFreeEdge(side));
  // Adds a cell to the list of its dimension at most once. The start face is held back here
  // because it is added after the others.
  auto take = [&](KROCell* c) {
    if (!c || c == startFace) return;
    if (c->GetDimension() == 2) {
      if (_adjacentFaces.Locate(c) == 0) _adjacentFaces.Append(c);
    } else if (c->GetDimension() == 1 && _adjacentEdges.Locate(c) == 0) {
      int bounded = 0, on = 0;
      if (stopAtFree && IsFreeBorderEdge(_walkBody, static_cast<KROEdge*>(c), bounded, &on) && on == 0) return;
      _adjacentEdges.Append(c);
    }
  };
  size_t at = fan.size();
  for (size_t i = 0; startFace && i < fan.size(); ++i)
    if (fan[i] == startFace) {
      at = i;
      break;
    }
  if (at == fan.size()) {
    // Without a start face the fan is taken in the order walked.
    for (KROCell* c : fan) take(c);
  } else if (!open) {
    // Goes once round the closed fan from the start face. For e1 f1 e2 f2 e3 f3 starting at f2 the
    // order is e3 f3 e1 f1 e2.
    for (size_t i = 1; i < fan.size(); ++i) take(fan[(at + i) % fan.size()]);
  } else {
    // Goes from the start face to the far end, then back from it to the beginning. For e1 f1 e2 f2
    // e3 starting at f1 the order is e2 f2 e3, then e1.
    for (size_t i = at + 1; i < fan.size(); ++i) take(fan[i]);
    for (size_t i = at; i-- > 0;) take(fan[i]);
  }
  // The start face comes last in the face list, after every neighbour taken.
  if (startFace && at != fan.size()) _adjacentFaces.Append(startFace);
}

// Answers the previous nuplet's solution when both nuplets stand on the same supports, compared in
// order: the same supports in another order do not match. Null tells the caller there is nothing
// to reuse, as when the previous solution is locked.
KROTopRibGeoNuplet* KROTopRibTool::ReUsePrevSol(KROTopRibNuplet* nuplet) {
  if (!_prev || !nuplet || _prev->IsSolLocked() || !_prev->GetGeoNuplet()) return nullptr;
  if (_prev->GetDimension() != nuplet->GetDimension()) return nullptr;
  for (int i = 1; i <= _prev->GetDimension(); ++i)
    if (!SameSupport(_prev->GetSupp(i), nuplet->GetSupp(i))) return nullptr;
  return _prev->GetGeoNuplet();
}

KROTopRibNupletCand* KROTopRibTool::CreateNupletCand(int end, KROTopRibNuplet* nuplet) {
  return new KROTopRibNupletCand(end, nuplet);
}

KROTopRibNupletCand* KROTopRibTool::GetCandidates(int end) { return _prev ? _prev->GetNupletCand(end) : nullptr; }

// The array counts from 0 and the nuplet's supports from 1. The new nuplet is the caller's to
// delete.
KROTopRibNuplet* KROTopRibTool::CreateNuplet(KROTopRibSupport* const* supports, int32_t count) {
  KROTopRibNuplet* n = CreateNuplet();
  for (int i = 0; i < count; ++i) n->SetSupport(i + 1, supports[i]);
  return n;
}

KROTopRibNuplet* KROTopRibTool::CloneNuplet(KROTopRibNuplet* nuplet) {
  KROTopRibNuplet* n = CreateNuplet();
  n->DuplicateContents(nuplet);
  n->DuplicateOutputs(nuplet);
  return n;
}

// The count is kept until Clear or SetExitContact resets it, so a change in the macro tool's exits
// is not seen before that. Two exit nuplets and one exit contact in the macro tool give 3, unless
// the tool holds exit contacts of its own.
int32_t KROTopRibTool::GetNbExitContact() {
  if (_nbExits >= 0) return _nbExits;
  if (_exitContacts.Size() > 0)
    _nbExits = _exitContacts.Size();
  else if (_macroTool)
    _nbExits = _macroTool->GetNbExitNuplet() + _macroTool->GetNbExitContact();
  else
    _nbExits = 0;
  return _nbExits;
}

// Raises an internal error rather than returning null, so callers need no check.
KROTopRibMacroTool* KROTopRibTool::GetMacroTool() const {
  if (!_macroTool) ThrowInternalError();
  return _macroTool;
}

KROBody* KROTopRibTool::GetCreationBody() const {
  if (!_creationBody) ThrowInternalError();
  return _creationBody;
}

// The tool takes over the array. Setting the same array again is accepted, for instance to add
// directions, but a different one needs a Clear first. Null directions leave the stored ones in
// place.
int KROTopRibTool::SetInitContact(KROSupContact* contacts, KROMathDirection* directions) {
  if (_initContacts && _initContacts != contacts) KRO_RIB_RAISE(kBadTopology);
  _initContacts = contacts;
  if (directions) _initDirections = directions;
  return 0;
}

KROSupContact* KROTopRibTool::GetInitContact(KROMathDirection** directions) const {
  if (directions) *directions = _initDirections;
  return _initContacts;
}

// Takes over the array and returns its index, counted from 1, which GetContacts and the quality
// methods accept.
int32_t KROTopRibTool::SetExitContact(KROSupContact* contacts, bool status) {
  _exitContacts.Append(contacts);
  _nbExits = -1;
  const int32_t index = _exitContacts.Size();
  SetStatus(index, status);
  return index;
}

// Quality index i sits at list position i + 1, so index 3 pads the list with zeros up to position
// 4. Bits are only added: nothing but Clear removes them.
void KROTopRibTool::SetQuality(int32_t index, int bits) {
  while (_qualities.Size() < index + 1) _qualities.Append(0);
  _qualities[index + 1] |= bits;
}

// A false flag leaves a bit set earlier untouched. The mathematical and singular setters work the
// same way.
void KROTopRibTool::SetTopQuality(int32_t index, bool flag) {
  if (flag) SetQuality(index, QualityTopological);
}

void KROTopRibTool::SetMathQuality(int32_t index, bool flag) {
  if (flag) SetQuality(index, QualityMathematical);
}

void KROTopRibTool::SetSingular(int32_t index, bool flag) {
  if (flag) SetQuality(index, QualitySingular);
}

// The stored bit is the negative one, so a contact nobody has marked reads as valid.
void KROTopRibTool::SetStatus(int32_t index, bool flag) {
  if (!flag) SetQuality(index, QualityNotValid);
}

// An index never written gives 0, which means valid but neither topological, mathematical nor
// singular.
int KROTopRibTool::GetQuality(int32_t index) const {
  return index >= 0 && index < _qualities.Size() ? _qualities[index + 1] : 0;
}

int KROTopRibTool::GetQuality(int32_t index, bool& topological, bool& mathematical, bool& singular,
                              bool& status) const {
  const int q = GetQuality(index);
  topological = (q & QualityTopological) != 0;
  mathematical = (q & QualityMathematical) != 0;
  singular = (q & QualitySingular) != 0;
  status = (q & QualityNotValid) == 0;
  return q;
}

// Counts the contacts that are topological but not mathematical. The loop includes index 0, the
// initial contact, yet without any exit the answer is 0 whatever index 0 holds.
int32_t KROTopRibTool::GetNbNotValidMathContact() {
  const int32_t exits = GetNbExitContact();
  if (exits == 0) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i <= exits; ++i) {
    const int q = GetQuality(i);
    if ((q & QualityTopological) && !(q & QualityMathematical)) ++count;
  }
  return count;
}

int16_t KROTopRibTool::GetSideToKeep(int32_t index) const {
  return _macroTool ? _macroTool->GetSideToKeep(index) : 2;
}

// ------------------------------------------------------------ contacts of a new nuplet

bool KROTopRibTool::GetContacts(int32_t index, int end, KROTopRibNuplet* nuplet, KROSupContact* contacts,
                                int* fromNuplet) {
  // Cleared first so that it is right on each early return. It becomes 1 when the contacts are to
  // be read from a nuplet rather than from an array.
  if (fromNuplet) *fromNuplet = 0;
  if (!nuplet || !contacts) return false;
  const int32_t n = nuplet->GetDimension();
  KROTopRibNuplet* source = nullptr;
  const KROSupContact* copied = nullptr;
  if (index >= 1) {
    if (_exitContacts.Size() > 0) {
      if (index > _exitContacts.Size()) return false;
      const KROSupContact* own = static_cast<const KROSupContact*>(_exitContacts[index]);
      // The tool's own exit contacts are handed out as stored, without going through
      // BuildContacts.
      for (int32_t i = 0; i < n; ++i) contacts[i] = own[i];
      return true;
    } else {
      if (!_macroTool) return false;
      // Exit nuplets are numbered before exit contacts: with two nuplets, index 3 is exit contact
      // 1.
      const int32_t c = _macroTool->GetNbExitNuplet();
      if (index > c) {
        if (index - c > _macroTool->GetNbExitContact()) return false;
        copied = _macroTool->GetExitContact(index - c);
      } else {
        source = _macroTool->GetExitNuplet(index);
        if (fromNuplet) *fromNuplet = 1;
      }
      // An exit nuplet is read at the end opposite to the one asked for.
      end = -end;
    }
    if (copied)
      for (int32_t i = 0; i < n; ++i) contacts[i] = copied[i];
  } else if (!_initContacts) {
    // Without an initial contact the step goes on from the previous nuplet, read at the end asked
    // for.
    if (!_prev) return false;
    source = _prev;
    if (fromNuplet) *fromNuplet = 1;
  } else {
    for (int32_t i = 0; i < n; ++i) contacts[i] = _initContacts[i];
    end = 1;
  }
  return BuildContacts(source, nuplet, end, contacts);
}

// Makes each contact stand on the new nuplet's support, reading it first from the previous nuplet
// if there is one, else using what the array already holds. On false some contacts may already
// have been rewritten, so the array must not be used.
bool KROTopRibTool::BuildContacts(KROTopRibNuplet* previous, KROTopRibNuplet* nuplet, int end,
                                  KROSupContact* contacts) {
  const int32_t n = nuplet->GetDimension();
  if (previous && previous->GetDimension() != n) KRO_RIB_RAISE(kBadTopology);
  for (int32_t i = 1; i <= n; ++i) {
    KROSupContact& contact = contacts[i - 1];
    if (previous) previous->GetSupContact(end, 0, i, contact);
    KROCell* support = nuplet->GetSupp(i)->GetSuppCell();
    // The contact already stands on this support and needs no change.
    if (support == contact.GetBaseCell()) continue;
    // A previous step whose track there says nothing of where it ends (a
    // guide read as one point) hands its contact to whatever cell of the
    // same kind carries the support on.
    if (previous && support && previous->HoldsNoEnd(i) &&
        previous->GetSupp(i)->GetSupportType() == nuplet->GetSupp(i)->GetSupportType()) {
      contact = KROSupContact(contact.GetEndVertex(), nullptr, contact.GetTrackCell(), support,
                              contact.GetContactType());
      continue;
    }
    // A contact on its vertex alone, given the support as its track cell
    // (an exit point on a planar end shell), stands on that support.
    if (!contact.GetBaseCell() && !contact.GetLinkCell() && support && contact.GetTrackCell() == support) continue;
    // From here on the link cell is what leads to the new support, so a contact that is not on a
    // link cannot be carried over.
    if (!(contact.GetContactType() & KROContactOnLink)) return false;
    KROCell* link = contact.GetLinkCell();
    if (!link || !support) return false;
    // The link bounds the new support, so the contact can serve as it is.
    if (link->IsOnBorder(support)) continue;
    // The kernel does not see a vertex on a face's border: a vertex that
    // bounds an edge of the face does lie on it (a face and its complement
    // share their loop's vertices).
    if (link->GetDimension() == 0 && support->GetDimension() == 2) {
      KROListPtrKROCell through;
      KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(link), static_cast<KROFace*>(support), through);
      if (through.Size() > 0) continue;
    }
    // The link does not bound the support itself. The cells it lies on may do so, hence the search
    // through the operator.
    KROBody* body = GetCreationBody();
    KROTopologicalOperator op(body->GetFactory(), nullptr, body);
    KROListPtrKROCell cells;
    op.GetAllCellSupports(link, cells);
    KROCell* reference = link;
    // A link vertex alone may not lead to the support, so the cells under the track are searched
    // too. The track then becomes the reference for reading the vertex's position.
    if (link->GetDimension() == 0 && contact.GetTrackCell()) {
      op.GetAllCellSupports(contact.GetTrackCell(), cells);
      reference = contact.GetTrackCell();
    }
    // If the support is itself among the cells found, the contact is kept unchanged.
    bool stands = false;
    for (int k = 1; k <= cells.Size() && !stands; ++k) stands = cells[k] == support;
    if (stands) continue;
    // The first cell found on the support's border becomes the new link.
    KROCell* found = nullptr;
    for (int k = 1; k <= cells.Size() && !found; ++k)
      if (cells[k] && cells[k]->IsOnBorder(support)) found = cells[k];
    if (!found) return false;
    KROVertex* v = contact.GetEndVertex();
    if (found->GetDimension() == 1 && v) {
      KROEdge* edge = static_cast<KROEdge*>(found);
      KROCrvParam onFound;
      // A vertex ending on an edge must have a parameter on that edge's curve. If it has none, one
      // is computed and attached before the edge becomes the link.
      if (!v->GetParamOnEdgeCurve(edge, onFound)) {
        // The vertex gets a point on the found edge's curve, read through
        // the reference edge on which it lies.
        if (reference->GetDimension() != 1) return false;
        KROEdge* ref = static_cast<KROEdge*>(reference);
        KROCrvParam onRef;
        KROEdgeCurve* refCurve = ref->GetCurve();
        KROEdgeCurve* curve = edge->GetCurve();
        if (!refCurve || !curve || !v->GetParamOnEdgeCurve(ref, onRef)) return false;
        KROGeoFactory* f = GetCreationBody()->GetFactory();
        if (!f) ThrowInternalError();
        KROCrvParam t;
        KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(v->GetPoint());
        // Only a macro point can take a further point on a curve. The position is evaluated on the
        // reference curve, then located on the found one, and either failure gives up the contact.
        if (!macro || !curve->GetParamOfPoint(refCurve->EvalPoint(onRef), t)) return false;
        macro->AddPoint(f->CreatePointOnEdgeCurve(curve, KROCrvParam(t.GetParam(), curve), curve));
      }
    }
    // Only the link cell changes; vertex, track, base cell and type are carried over.
    contact = KROSupContact(contact.GetEndVertex(), found, contact.GetTrackCell(), contact.GetBaseCell(),
                            contact.GetContactType());
  }
  return true;
}

// One row per contact, the initial one first, and one column per support. With 2 exits and 3
// supports the table has 3 rows, and contact 1 with support 2 is entry 1 * 3 + 2 - 1 = 4.
KROXParam& KROTopRibTool::GetContactXParam(int32_t contact, int32_t support) {
  const int32_t rows = GetNbExitContact() + 1;
  const int32_t d = GetMacroTool()->GetNbSupports();
  if (contact < 0 || contact >= rows || support < 1 || support > d) KRO_RIB_RAISE(KRORibBadSupportNumber);
  // Growing the table resets every entry and may move it, so references returned earlier must not
  // be kept across a rise in the exit count.
  if (_contactRows < rows) {
    _contactParams.assign(static_cast<size_t>(rows * d), KROXParam());
    _contactRows = rows;
  }
  return _contactParams[static_cast<size_t>(contact * d + support - 1)];
}

namespace {

// Rebuilds each contact with the new vertex wherever the old one is its end vertex, link or track.
// The base cell is kept.
void RenameInContacts(KROSupContact* contacts, int32_t n, KROVertex* oldVertex, KROVertex* newVertex) {
  if (!contacts) return;
  for (int32_t i = 0; i < n; ++i) {
    KROSupContact& c = contacts[i];
    auto renamed = [&](KROCell* cell) -> KROCell* { return cell == oldVertex ? newVertex : cell; };
    c = KROSupContact(c.GetEndVertex() == oldVertex ? newVertex : c.GetEndVertex(), renamed(c.GetLinkCell()),
                      renamed(c.GetTrackCell()), c.GetBaseCell(), c.GetContactType());
  }
}

}  // namespace

// Call this when a vertex is replaced, so that stored nuplets and contacts do not go on pointing
// to the old one. Each contact array of the tool must hold at least n entries.
void KROTopRibTool::UpdateExit(KROVertex* oldVertex, KROVertex* newVertex, int32_t n) {
  if (oldVertex == newVertex) return;
  if (_macroTool)
    for (int32_t i = 1; i <= _macroTool->GetNbExitNuplet(); ++i)
      if (KROTopRibNuplet* exit = _macroTool->GetExitNuplet(i)) exit->UpdateEndVertex(oldVertex, newVertex);
  if (_prev) _prev->UpdateEndVertex(oldVertex, newVertex);
  for (int i = 1; i <= _exitContacts.Size(); ++i)
    RenameInContacts(static_cast<KROSupContact*>(_exitContacts[i]), n, oldVertex, newVertex);
  RenameInContacts(_initContacts, n, oldVertex, newVertex);
}
