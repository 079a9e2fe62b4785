// The reflect-line draft ribbon: its solution, step, tool, macro tool and
// ribbon.
#include "KROReflectDrftRib.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KRODomain.h"
#include "KRODraftSurfaceComputer.h"
#include "KROEdge.h"
#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLocalAnalysis2D.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftRib.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROReflectCurve.h"
#include "KRORibGeomUtilities.h"
#include "KRORibInit.h"
#include "KROSurface.h"
#include "KROTopOpErrors.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROSupContact.h"
#include "KROTopSharpness.h"
#include "KROVertex.h"

// Builds a draft ribbon along the reflect line, the curve on a support where the surface normal
// keeps a set angle to the pull. The macro tool holds the pull, angle, box and one reusable tool;
// the ribbon seeds its steps from the faces to draft and then propagates both ways. Each step
// computes a solution that is either a curve on a face or a stretch of an edge between two faces.
// A first pass uses the base class's support candidates, and a second may add candidates chosen
// here. Edge type and draft side come from the computed track, so a solution must exist before
// they are asked for.
KRO_DEFINE_CLASS_POOL(KROReflectDrftRibGeoNuplet, 50)
KRO_DEFINE_CLASS_POOL(KROReflectDrftRibNuplet, 50)
KRO_DEFINE_CLASS_POOL(KROReflectDrftRibTool, 20)
KRO_DEFINE_CLASS_POOL(KROReflectDrftRibMacroTool, 10)
KRO_DEFINE_CLASS_POOL(KROReflectDrftRib, 10)

namespace {

// Callers rely on this never returning: they test a pointer, call this on failure, and then use
// the pointer without an else branch.
[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

[[noreturn]] void RaiseInternal(unsigned int code) {
  (new TopologicalOperatorsInternalError(code))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

constexpr unsigned int kBadNumberOfSupports = 0x2000e;
constexpr unsigned int kBadIndex = 0x2001a;
constexpr unsigned int kBadDirection = 0x20013;
constexpr unsigned int kBadGeometry = 0x20015;
// The margin of the angle analysis: 0.0087266463 read in degrees.
constexpr double kAngleMargin = 0.0087266463;
// The draft extent is this many times the box's extent along the pull.
constexpr double kExtentRatio = 1.2;

// Lets a smart pointer give up the computer through its own Remove instead of delete. SetDSC
// passes this as the deleter of its shared pointer.
struct RemoveComputer {
  void operator()(KRODraftSurfaceComputer* c) const {
    if (c) c->Remove();
  }
};

// Solution lists (new[]) with their nuplets, deleted unless released.
struct Solutions {
  KROListPtrKROTopRibNuplet* lists = nullptr;
  int32_t count = 0;
  Solutions() = default;
  Solutions(const Solutions&) = delete;
  Solutions& operator=(const Solutions&) = delete;
  // Frees the nuplets and then the array, so an exception during the initial search leaks neither.
  // Slots emptied by SetList hold null, and deleting null does nothing. The array index starts at
  // 0, the index inside a list at 1.
  ~Solutions() {
    if (!lists) return;
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
    delete[] lists;
  }
  // Hands the array to the caller, who must then free it and its nuplets. The null left behind
  // turns the destructor into a no-op, while count keeps its value.
  KROListPtrKROTopRibNuplet* Release() {
    KROListPtrKROTopRibNuplet* out = lists;
    lists = nullptr;
    return out;
  }
};

struct ReflectCurveDeleter {
  void operator()(KROReflectCurve* op) const { op->Remove(); }
};

}  // namespace

// Turns a draft angle in degrees into the radian angle between normal and pull, a right angle plus
// or minus the draft. The sign is the face's sense on its surface times its sense in the shell,
// because the reflect computation works with the surface's own normal. For 5 degrees, a product of
// 1 gives 0.0873 + 1.5708 = 1.6581, and a product of -1 gives 1.4835.
double GetReflectAngle(KROFace* face, KRODomain* shell, double angle) {
  int16_t onSurface = 0, inShell = 0;
  if (!face || !shell || !face->GetSurface(&onSurface) || !shell->Owns(face, &inShell)) RaiseBadTopology();
  // The product is 1 or -1 only if both senses are; a zero or other value would silently shift the
  // angle, so it is refused.
  const int b = onSurface * inShell;
  if (b != 1 && b != -1) RaiseBadTopology();
  return b * angle * KRODegreeToRadian + 0.5 * KROPI;
}

// ------------------------------------------------------------ solution

KROReflectDrftRibGeoNuplet::KROReflectDrftRibGeoNuplet(const KROReflectDrftRibGeoNuplet* from)
    : KROTopRibGeoNuplet(from) {
  if (!from) return;
  _factory = from->_factory;
  _side = from->_side;
  _pull = from->_pull;
  _angle = from->_angle;
  _heights[0] = from->_heights[0];
  _heights[1] = from->_heights[1];
  _selected = from->_selected;
  _specialKeepEdge = from->_specialKeepEdge;
  // The computer is shared, not duplicated: it is removed when the last solution holding it lets
  // go.
  _dsc = from->_dsc;
  _diags[0] = from->_diags[0];
  _diags[1] = from->_diags[1];
  for (int k = 0; k < 2; ++k)
    if (from->_ends[k]) _ends[k].reset(new KROCrvParam(*from->_ends[k]));
  // This comes after the ends are copied, since SetTrackCurve fills only missing ends and would
  // otherwise put the curve's full limits there. A copied pcurve that is not an edge curve gets a
  // new merged edge curve, so the copy does not share the source's.
  if (from->_pcurve) SetTrackCurve(from->_pcurve);
}

KROReflectDrftRibGeoNuplet::~KROReflectDrftRibGeoNuplet() = default;

KROGeometry* KROReflectDrftRibGeoNuplet::GetTrack(int i) {
  if (i != 0) RaiseInternal(kBadIndex);
  return _edgeCurve;
}

KROCrvParam* KROReflectDrftRibGeoNuplet::GetEndParam(int i, int side) {
  if (i != 0) RaiseInternal(kBadIndex);
  // Side -1 selects the low end and any other value the high end. The solution keeps ownership,
  // and the pointer dies when SetEndParam replaces that end.
  return _ends[side == -1 ? 0 : 1].get();
}

void KROReflectDrftRibGeoNuplet::SetTrack(int i, KROGeometry* track) {
  auto* curve = dynamic_cast<KROCurve*>(track);
  if (i != 0 || !curve) RaiseInternal(kBadIndex);
  SetTrackCurve(curve);
}

int32_t KROReflectDrftRibGeoNuplet::GetSide(int i) {
  if (i != 0) RaiseInternal(kBadIndex);
  return _side;
}

// Makes the track an edge curve whatever kind of curve is given, and derives the pcurve and
// default ends from it. The support surface should be set first, because the pcurve is looked up
// on it here and not again later.
void KROReflectDrftRibGeoNuplet::SetTrackCurve(KROCurve* curve) {
  KROGeoFactory* factory = _factory ? _factory : (curve ? curve->GetFactory() : nullptr);
  if (!curve || !factory) RaiseBadTopology();
  auto* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve);
  if (!edgeCurve) {
    // A merged edge curve, its reference the track: the draft's support
    // edges add the draft surface's pcurve to it.
    KROCurve* const curves[1] = {curve};
    edgeCurve = factory->CreateMergedCurve(1, curves, nullptr, 0.0);
    // The merged curve must run the same way as its source; parameters and orientations taken from
    // the source would otherwise be reversed.
    if (!edgeCurve || edgeCurve->GetOrientation(curve) != 1) RaiseBadTopology();
  }
  _edgeCurve = edgeCurve;
  _pcurveOrientation = 1;
  _pcurve = _surface ? edgeCurve->GetPCurveOn(_surface) : nullptr;
  // When the surface yields no pcurve, a curve that had to be wrapped serves as its own. A track
  // given directly as an edge curve leaves the pcurve null instead, and GetParameterOnPCurve then
  // raises.
  if (!_pcurve && !dynamic_cast<KROEdgeCurve*>(curve)) _pcurve = curve;
  // The track's limits until end parameters are given.
  KROCrvLimits limits;
  edgeCurve->GetLimits(limits);
  if (!_ends[0]) _ends[0].reset(new KROCrvParam(limits.GetLow()));
  if (!_ends[1]) _ends[1].reset(new KROCrvParam(limits.GetHigh()));
}

KROCrvParam KROReflectDrftRibGeoNuplet::GetParameterOnPCurve(const KROCrvParam& param) const {
  if (!_edgeCurve || !_pcurve) RaiseBadTopology();
  return _edgeCurve->GetParamOnCurve(param, _pcurve);
}

double KROReflectDrftRibGeoNuplet::ComputeFirstDerivNormOfPCurve(const KROCrvParam& param, KROMathVector* d1) const {
  if (!_edgeCurve) RaiseBadTopology();
  KROMathPoint p;
  KROMathVector d;
  // The derivative is that of the edge curve's first underlying curve, at a parameter given on the
  // edge curve. The vector is handed back only if the caller passed somewhere to put it.
  _edgeCurve->EvaluateCurve(_edgeCurve->GetCurve(1), param, &p, &d);
  if (d1) *d1 = d;
  return d.Norm();
}

void KROReflectDrftRibGeoNuplet::SetSupportForDraftSurf(int side) {
  // The ribbon has a single support, so 0 is the one index accepted.
  if (side != 0) RaiseBadTopology();
  _selected = side;
}

void KROReflectDrftRibGeoNuplet::SetDSC(KRODraftSurfaceComputer* computer) {
  // Setting the computer already held must do nothing: a second shared pointer built from the same
  // raw pointer would remove it twice. Otherwise this solution takes ownership, and null drops the
  // current computer.
  if (computer == _dsc.get()) return;
  _dsc = computer ? std::shared_ptr<KRODraftSurfaceComputer>(computer, RemoveComputer()) : nullptr;
}

int KROReflectDrftRibGeoNuplet::SetDSCDiags() {
  if (!_dsc) RaiseBadTopology();
  const int a = _dsc->GetDiagnostic(0), b = _dsc->GetDiagnostic(1);
  // Both diagnostics are checked before either is stored, so a refusal leaves the earlier pair
  // intact. The second one is also returned.
  if (a == -1 || b == -1) RaiseBadTopology();
  _diags[0] = a;
  _diags[1] = b;
  return b;
}

int KROReflectDrftRibGeoNuplet::GetDSCDiag(int side) const {
  if (side != 0 && side != 1) RaiseBadTopology();
  return _diags[side];
}

void KROReflectDrftRibGeoNuplet::SetEndParam(int end, const KROCrvParam& param) {
  _ends[end == -1 ? 0 : 1].reset(new KROCrvParam(param));
}

// ------------------------------------------------------------ step

void KROReflectDrftRibNuplet::DuplicateContents(KROTopRibNuplet* other) {
  KROTopRibNuplet::DuplicateContents(other);
  auto* from = dynamic_cast<KROReflectDrftRibNuplet*>(other);
  if (!from) return;
  _usedInRelim = from->_usedInRelim;
  _edgeType = from->_edgeType;
  _draftSide = from->_draftSide;
  _noReflectPoint[0] = from->_noReflectPoint[0];
  _noReflectPoint[1] = from->_noReflectPoint[1];
}

// True when the reflect line found no point at which to leave the edge in this direction, so the
// ribbon has to go on to another edge. ComputeSolOnNuplet sets the flag and GetSupportCandidates
// reads it; side 1 has slot 1, any other value slot 0.
bool KROReflectDrftRibNuplet::IsStillRolling(int side, int32_t) { return _noReflectPoint[side == 1 ? 1 : 0]; }

KROTopRibGeoNuplet* KROReflectDrftRibNuplet::CreateGeoNuplet(const KROReflectDrftRibGeoNuplet* from) {
  return new KROReflectDrftRibGeoNuplet(from);
}

KROTopRibGeoNuplet* KROReflectDrftRibNuplet::CreateGeoNuplet() { return new KROReflectDrftRibGeoNuplet; }

// Falls back to 0 when the step has no tool yet or one of another class.
int KROReflectDrftRibNuplet::GetInitialIndex() const {
  auto* tool = HasTool() ? dynamic_cast<KROReflectDrftRibTool*>(GetTool()) : nullptr;
  return tool ? tool->GetInitialIndex() : 0;
}

// Computes the step's solution on its single support and stores it on the step. With several
// reflect curves on a face, further receives a list holding this step first and a new step for
// each remaining curve. With one curve or none it stays null, and with none the step gets no
// solution. An edge support gives one solution and needs a previous step to tell where the line
// arrives.
void KROReflectDrftRibNuplet::ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further,
                                                 int32_t& usedInit, int32_t& usedExit) {
  further = nullptr;
  usedInit = usedExit = -1;
  if (direction != 1 && direction != -1) RaiseInternal(kBadDirection);
  auto* tool = dynamic_cast<KROReflectDrftRibTool*>(GetTool());
  KROReflectDrftRibMacroTool* macro = tool ? tool->GetReflectMacroTool() : nullptr;
  if (!macro) RaiseBadTopology();
  KROTopRibSupport* support = GetSupp(1);
  KROCell* cell = support->GetSuppCell();
  KROGeoFactory* factory = GetFactory();
  KRODomain* shell = GetSupportDomain(1);
  // The cell may belong to the image of the support domain rather than the domain itself; the
  // senses read below exist only in the domain that owns it.
  if (shell && cell && !shell->Owns(cell)) shell = macro->GetSupportImage(shell);
  if (auto* face = dynamic_cast<KROFace*>(cell)) {
    int16_t onSurface = 0;
    KROSurface* surface = face->GetSurface(&onSurface);
    // Combines the support's orientation with the face's sense on its surface, giving the side of
    // the surface normal on which the support is used.
    const int o = support->GetOrientation() * onSurface;
    if (!surface || (o != 1 && o != -1)) RaiseInternal(kBadGeometry);
    std::unique_ptr<KROReflectCurve, ReflectCurveDeleter> op(CreateReflectCurve(
        factory, surface, macro->GetDirection(), GetReflectAngle(face, shell, macro->GetAngle()), 1));
    op->Run();
    const int count = op->GetNbCurves();
    if (count == 0) return;
    std::unique_ptr<KROListPtrKROTopRibNuplet> list;
    // The list is built only for several curves. The step itself comes first, so that a caller
    // walking the list meets every solution.
    if (count > 1) {
      list.reset(new KROListPtrKROTopRibNuplet);
      list->Append(this);
    }
    for (int i = 0; i < count; ++i) {
      int d = op->GetOrientation(i);
      if (d != 1 && d != -1) RaiseBadTopology();
      // The side and the track orientation are opposite by construction. If the curve's
      // orientation is 1 and o is 1, d becomes -1, the side is -1 and the common track orientation
      // is 1.
      d = -d;
      auto* geo = new KROReflectDrftRibGeoNuplet;
      std::unique_ptr<KROReflectDrftRibGeoNuplet> owned(geo);
      geo->SetFactory(factory);
      // Set before the track, because SetTrackCurve looks for the pcurve on this surface.
      geo->SetSupportSurface(surface);
      geo->SetSurfaceOrientation(o);
      geo->SetTrackCurve(op->GetCurve(i));
      geo->SetSide(d * o);
      geo->SetCommonTrackOrientation(static_cast<int16_t>(-d * o));
      if (i == 0) {
        SetGeoNuplet(owned.release());
        continue;
      }
      auto* copy = static_cast<KROReflectDrftRibNuplet*>(tool->CreateNuplet());
      list->Append(copy);
      copy->DuplicateContents(this);
      // The duplicate was taken from a step that already holds the first curve's solution, so that
      // one is dropped before the copy receives its own.
      copy->UnsetGeoNuplet();
      copy->SetGeoNuplet(owned.release());
    }
    further = list.release();
    return;
  }
  auto* edge = dynamic_cast<KROEdge*>(cell);
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve) RaiseInternal(kBadGeometry);
  // The reflect line along an edge between its two faces.
  KROListPtrKROCell faces;
  edge->GetBnddFaces(GetCreationBody(), faces);
  KROFace* b1 = nullptr;
  KROFace* b2 = nullptr;
  // Keeps the first two faces that lie in the working shell. Their order matters: the first
  // supplies the surface for the reflect condition, the second the surface the solution is stored
  // on.
  for (int k = 1; k <= faces.Size(); ++k)
    if (!shell || shell->Owns(faces[k])) {
      if (!b1)
        b1 = static_cast<KROFace*>(faces[k]);
      else if (!b2)
        b2 = static_cast<KROFace*>(faces[k]);
    }
  if (!b1 || !b2) RaiseBadTopology();
  const int c = support->GetOrientation();
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  KROVertex *p = nullptr, *q = nullptr;
  KROTopRibNuplet* previous = tool->GetPrevNuplet();
  KROCell* before = previous ? previous->GetSupp(1)->GetSuppCell() : nullptr;
  // p is where the line arrives and q the end of the edge it heads for. Coming off a face, p is
  // the previous step's end vertex in the direction of travel. With direction -1 and support
  // orientation -1 the product is 1, so q is the edge's end vertex.
  if (before && before->GetDimension() == 2) {
    p = previous->GetEndVertex(direction, 1);
    if (direction * c == -1)
      q = start;
    else if (direction * c == 1)
      q = end;
    else
      RaiseBadTopology();
  } else if (before && before->GetDimension() == 1) {
    // Coming from another edge, the line enters at a vertex of this one and the support's
    // orientation alone tells which: 1 runs from start to end, -1 from end to start.
    p = c == 1 ? start : end;
    q = c == 1 ? end : start;
  } else {
    RaiseBadTopology();
  }
  KROCrvParam onP, onQ;
  if (!p || !q || !p->GetParamOnEdgeCurve(edge, onP) || !q->GetParamOnEdgeCurve(edge, onQ)) RaiseBadTopology();
  KROPointOnEdgeCurve *pp = nullptr, *pq = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&pp, &pq);
  // Keeps the two points in the order p to q when the line arrives at the edge's end vertex.
  if (p == end) std::swap(pp, pq);
  // Looks along the edge for points where the first face's surface meets the reflect angle; there
  // the line can leave the edge.
  KROReflectCurveInit init(factory, curve, pp, pq, b1->GetSurface(), macro->GetDirection(),
                           GetReflectAngle(b1, shell, macro->GetAngle()));
  const double resolution = factory->GetResolution();
  const KROMathPoint from = p->GetPoint()->GetMathPoint();
  bool found = false;
  // The arrival point may itself satisfy the condition, so points within the resolution of it are
  // passed over. The first one farther away replaces q as the end of this step's stretch.
  for (int i = 1; i <= init.GetNbPoints() && !found; ++i)
    if (init.GetPoint(i).DistanceTo(from) > resolution) {
      onQ = init.GetParam(i);
      found = true;
    }
  // Without such a point the step covers the edge up to q and is marked as still rolling in this
  // direction.
  if (!found) _noReflectPoint[direction == 1 ? 1 : 0] = true;
  int16_t onSurface = 0;
  KROSurface* surface = b2->GetSurface(&onSurface);
  if (!surface) RaiseBadTopology();
  if (onSurface != 1 && onSurface != -1) RaiseInternal(kBadGeometry);
  // As on a face, the side is the opposite of the track orientation. With support orientation 1
  // and a face sense of -1, o is -1, the side 1 and the track orientation -1.
  const int o = c * onSurface;
  auto* geo = new KROReflectDrftRibGeoNuplet;
  std::unique_ptr<KROReflectDrftRibGeoNuplet> owned(geo);
  geo->SetFactory(factory);
  geo->SetSupportSurface(surface);
  geo->SetSurfaceOrientation(onSurface);
  geo->SetTrackCurve(curve);
  // End parameters are stored low to high whichever way the line travels. Arriving at 0.8 and
  // leaving at 0.3 gives ends 0.3 and 0.8.
  const bool ordered = onP.GetParam() <= onQ.GetParam();
  geo->SetEndParam(-1, ordered ? onP : onQ);
  geo->SetEndParam(1, ordered ? onQ : onP);
  geo->SetSide(o == -1 ? 1 : (o == 1 ? -1 : 0));
  geo->SetCommonTrackOrientation(static_cast<int16_t>(o == 1 || o == -1 ? o : 2));
  SetGeoNuplet(owned.release());
  // GetEdgeType needs a face as support and would raise on this step, so the type is carried over
  // from the previous step if that is a reflect step. A type not yet computed there is carried
  // over as such.
  if (auto* last = dynamic_cast<KROReflectDrftRibNuplet*>(previous)) _edgeType = last->_edgeType;
}

// ------------------------------------------------------------ tool

KROReflectDrftRibTool::KROReflectDrftRibTool(KROReflectDrftRibMacroTool* macroTool, KROBody* creationBody,
                                             const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains)
    : KROTopRibTool(macroTool, creationBody, bodies, domains), _reflect(macroTool) {}

KROTopRibNuplet* KROReflectDrftRibTool::CreateNuplet() { return new KROReflectDrftRibNuplet; }

// The getters here read through to the macro tool, so a later change of pull, angle or box is seen
// at once. Without a macro tool they answer with the z axis, a zero angle, a default box and a
// zero extent.
KROMathVector KROReflectDrftRibTool::GetDirection() const {
  return _reflect ? _reflect->GetDirection() : KROMathVector(0, 0, 1);
}
double KROReflectDrftRibTool::GetAngle() const { return _reflect ? _reflect->GetAngle() : 0.0; }
KROMathBox KROReflectDrftRibTool::GetBox() const { return _reflect ? _reflect->GetBox() : KROMathBox(); }
void KROReflectDrftRibTool::GetDraftExtent(double& low, double& high) const {
  low = high = 0.0;
  if (_reflect) _reflect->GetDraftExtent(low, high);
}

// ------------------------------------------------------------ macro tool

KROReflectDrftRibMacroTool::KROReflectDrftRibMacroTool(KROBody* creationBody, const KROListPtrKROBody& bodies,
                                                       const KROListPtrKRODomain* domains,
                                                       const KRORawCollint* orientations)
    : KROTopRibMacroTool(creationBody, 1, bodies, domains, orientations) {
  if (KRODomain* first = GetSupportDomain(1)) first->GetBoundingBox(_box);
  UpdateDraftExtent();
}

// Gives out the one tool of this macro tool, created on the first request and cleared on later
// ones. Pointers from earlier calls therefore refer to the same object, whose contents are reset
// by each new request.
KROTopRibTool* KROReflectDrftRibMacroTool::GetTool(KROTopRibSupport** supports, int32_t count) {
  if (count != 1 || !supports) RaiseInternal(kBadNumberOfSupports);
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new KROReflectDrftRibTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(_tool);
  return _tool;
}

// The pull is kept at unit length, and the extent is measured along it, so it is recomputed here
// as it is in SetBox.
void KROReflectDrftRibMacroTool::SetDirection(const KROMathVector& direction) {
  _pull = direction.Normalized();
  UpdateDraftExtent();
}

void KROReflectDrftRibMacroTool::SetBox(const KROMathBox& box) {
  _box = box;
  UpdateDraftExtent();
}

// Sets a range symmetric about zero from the box's extent along the pull, with a margin of a
// fifth. An extent of 50 gives -60 to 60. An empty box gives a range of no length.
void KROReflectDrftRibMacroTool::UpdateDraftExtent() {
  double extent = 0.0;
  if (!_box.IsEmpty()) ComputeBoxExtension(_pull, _box, extent);
  _extent[0] = -kExtentRatio * extent;
  _extent[1] = kExtentRatio * extent;
}

// ------------------------------------------------------------ ribbon

KROReflectDrftRibMacroTool* KROReflectDrftRib::GetReflectMacroTool() const {
  return dynamic_cast<KROReflectDrftRibMacroTool*>(static_cast<KROTopRibObject*>(GetMacroTool()));
}

// Searches for starting steps on all faces to draft, offered as alternatives for the one support.
// The first usable list becomes the ribbon, and all the lists go to a new init manager, which
// Propagate later consults. An empty set of faces, or no usable list, raises.
void KROReflectDrftRib::FindInitialNuplets(std::vector<KRORibMultiInitManager*>& managers) {
  KROReflectDrftRibMacroTool* macro = GetReflectMacroTool();
  if (!macro || macro->GetFacesToDraft().empty()) RaiseBadTopology();
  const KRORawCollint& own = macro->GetSupportOrientation();
  // A missing or zero support orientation counts as 1, and the same value is used for each face.
  const int orientation = own.Size() >= 1 && own[1] != 0 ? own[1] : 1;
  std::vector<std::vector<void*>> alternatives(1);
  std::vector<std::vector<int>> alternativeOrientations(1);
  for (KROFace* face : macro->GetFacesToDraft()) {
    alternatives[0].push_back(face);
    alternativeOrientations[0].push_back(orientation);
  }
  // Holds the lists until the manager takes them, so a raise before that point frees them.
  Solutions found;
  auto firsts = std::make_unique<KRORawCollint>();
  auto lasts = std::make_unique<KRORawCollint>();
  FindInitialNuplet(std::vector<void*>(1, nullptr), alternatives, std::vector<int>{orientation},
                    alternativeOrientations, found.count, found.lists, *firsts, *lasts, ArgCells, 0);
  int32_t chosen = 0;
  for (int32_t j = 1; j <= found.count && !chosen; ++j) {
    KROListPtrKROTopRibNuplet& list = found.lists[j - 1];
    const int32_t from = (*firsts)[j], to = (*lasts)[j];
    // Lists with no steps or with bounds outside their own size are skipped. Bounds and j count
    // from 1, while the array of lists counts from 0.
    if (list.Size() == 0 || from < 1 || to < 1 || from > list.Size() || to > list.Size()) continue;
    // The list stays with the manager: the ribbon takes copies of the
    // pointers and the list its emptied slots.
    SetList(list, from, to, 1);
    chosen = j;
  }
  if (!chosen) RaiseBadTopology();
  ExtendRibbonOverConfusedNuplets(this);
  const int32_t count = found.count;
  // The chosen index is passed counting from 0, hence the minus one. The three releases give the
  // manager the bounds and the lists.
  managers.push_back(new KRORibMultiInitManager(this, nullptr, count, chosen - 1, firsts.release(), lasts.release(),
                                                found.Release()));
}

// Extends the ribbon in both directions in up to two passes. The first works with the base class's
// candidates alone; if the check of the starting solutions then succeeds, only the closing
// remains. Otherwise the second pass also allows the candidates of this class.
void KROReflectDrftRib::Propagate(std::vector<KRORibMultiInitManager*>& managers) {
  SetDirection(1);
  SetDirection(-1);
  ContinueRibbon(1, 0);
  ContinueRibbon(-1, 0);
  if (CheckAndCleanMultipleInits(managers, false)) {
    UnsetDirection(1);
    UnsetDirection(-1);
    if (IsClosed() != TypeClosed) CloseRoundASeam();
    return;
  }
  // Opens the part of GetSupportCandidates specific to reflect lines. It must be set before the
  // second pass, which would otherwise get the same candidates as the first.
  _propagated = true;
  // The candidate sets at the two extremities are unlocked so that the second pass can work on
  // them again. Start and end may be the same step, and an index out of range is skipped.
  for (int32_t k : {GetStartOfRib(), GetEndOfRib()}) {
    if (k < 1 || k > GetNbNuplets()) continue;
    for (int side : {-1, 1})
      if (KROTopRibSupCand* set = GetNuplet(k)->HasSupCand(side, 1)) set->UnLock();
  }
  ContinueRibbon(1, 0);
  ContinueRibbon(-1, 0);
  UnsetDirection(1);
  UnsetDirection(-1);
  if (IsClosed() != TypeClosed) CloseRoundASeam();
}

namespace {

// Whether the cell is an edge the face uses on both sides, or a vertex of
// one, in the face's body.
bool SeamAt(KROCell* cell, KROFace* face, KROBody* body) {
  // The border test comes first, so the side is asked only of an edge that bounds the face.
  auto seam = [face](KROEdge* edge) { return edge->IsOnBorder(face) && edge->GetSideOnFace(face) == 2; };
  if (auto* edge = dynamic_cast<KROEdge*>(cell)) return seam(edge);
  auto* vertex = dynamic_cast<KROVertex*>(cell);
  if (!vertex || !body) return false;
  KROListPtrKROCell edges;
  vertex->GetBnddCells(body, edges, 1);
  for (int32_t e = 1; e <= edges.Size(); ++e)
    if (auto* edge = dynamic_cast<KROEdge*>(edges[e]); edge && seam(edge)) return true;
  return false;
}

}  // namespace

// Closes a ribbon whose single step runs once round a face and returns to its seam. The step is
// cut in two at the middle of its track, each half gets its own solution, and closure is checked
// again. A false return from the tests before the split leaves the ribbon as it was.
bool KROReflectDrftRib::CloseRoundASeam() {
  const int32_t start = GetStartOfRib();
  // Equal start and end mean exactly one step; a longer ribbon is not handled here.
  if (start < 1 || start != GetEndOfRib() || start > GetNbNuplets()) return false;
  auto* step = dynamic_cast<KROReflectDrftRibNuplet*>(GetNuplet(start));
  auto* face = step ? dynamic_cast<KROFace*>(step->GetSupp(1)->GetSuppCell()) : nullptr;
  auto* track = step ? dynamic_cast<KROEdge*>(step->GetTrack(1)) : nullptr;
  auto* geo = step ? dynamic_cast<KROReflectDrftRibGeoNuplet*>(step->GetGeoNuplet()) : nullptr;
  if (!face || !track || !geo) return false;
  // Both ends on one seam of the face, at one point.
  KROSupContact contacts[2];
  step->GetSupContact(-1, 0, 1, contacts[0]);
  step->GetSupContact(1, 0, 1, contacts[1]);
  // The seam, or (the reflect line running along the face's boundary, as
  // the barrel's zone drafted by the angle of its cap's edge) a vertex of
  // the seam where the line meets it.
  KROCell* link = contacts[0].GetLinkCell();
  if (!link || link != contacts[1].GetLinkCell() || !SeamAt(link, face, GetMacroTool()->GetSupportBody(1)))
    return false;
  KROVertex* ends[2] = {step->GetEndVertex(-1, 1), step->GetEndVertex(1, 1)};
  // The ends must be two different vertices at the same place within the resolution. If both ends
  // are already one vertex there is nothing to join.
  if (!ends[0] || !ends[1] || ends[0] == ends[1]) return false;
  KROGeoFactory* factory = GetFactory();
  if (ends[0]->GetPoint()->GetMathPoint().DistanceTo(ends[1]->GetPoint()->GetMathPoint()) >
      factory->GetResolution())
    return false;
  // The middle of the track.
  KROEdgeCurve* curve = track->GetCurve();
  KROCrvParam at[2];
  if (!curve || !ends[0]->GetParamOnEdgeCurve(track, at[0]) || !ends[1]->GetParamOnEdgeCurve(track, at[1]))
    return false;
  // Both parameters are taken on the track's edge curve, so their mean lies between them: ends at
  // 0.2 and 0.8 split at 0.5.
  const KROCrvParam middle(0.5 * (at[0].GetParam() + at[1].GetParam()), curve);
  int32_t first = 0, second = 0;
  Split(start, middle, 1, first, second);
  if (!first || !second || first == second) return false;
  auto* half = dynamic_cast<KROReflectDrftRibNuplet*>(GetNuplet(second));
  if (!half) return false;
  // Each half on its own piece of the track, the second carried onto its
  // solution's curve.
  SplitTrackOnNuplet(1, first, true);
  // A copy of a solution does not take its support surface.
  std::unique_ptr<KROReflectDrftRibGeoNuplet> copy(static_cast<KROReflectDrftRibGeoNuplet*>(half->CreateGeoNuplet(geo)));
  // The surface and its orientation are set by hand, from the initial ones of the solution that
  // was split.
  copy->SetSupportSurface(geo->GetInitialSurface());
  copy->SetSurfaceOrientation(geo->GetInitialSurfaceOrientation());
  // The unique pointer lets go only after the switch has returned, so the copy is freed if the
  // switch raises.
  half->SwitchToNewGeoNuplet(copy.get());
  copy.release();
  // The stored type predates the split; clearing it makes the check below decide afresh.
  SetType(TypeUnknown);
  return CheckIfClosed(0, true) != 0;
}

// Tells the sign of the draft angle, 1 or -1, and raises for an angle too close to zero. The
// margin works out at 0.0087266463 * 57.29578 = 0.5 degrees, so 0.3 is refused and 3 gives 1. The
// answer is kept, -2 meaning not yet computed, and a later change of angle does not alter it.
int KROReflectDrftRib::GetAngleAnalysis() {
  if (_angleAnalysis != -2) return _angleAnalysis;
  KROReflectDrftRibMacroTool* macro = GetReflectMacroTool();
  if (!macro) RaiseBadTopology();
  const double margin = kAngleMargin * KRORadianToDegree;
  const double angle = macro->GetAngle();
  if (-margin < angle && angle < margin) RaiseBadTopology();
  _angleAnalysis = angle >= -margin ? 1 : -1;
  return _angleAnalysis;
}

// Replaces a negative angle by the equivalent positive one about the opposite pull: -3 degrees
// along z becomes 3 degrees along -z. SetDirection also refreshes the draft extent.
void KROReflectDrftRib::InvertAngleAndDirectionIfNecessary() {
  if (GetAngleAnalysis() != -1) return;
  KROReflectDrftRibMacroTool* macro = GetReflectMacroTool();
  macro->SetDirection(macro->GetDirection() * -1.0);
  macro->SetAngle(-macro->GetAngle());
}

// Returns the edge type shared by the steps from first to last, and raises if two differ, since
// one type has to hold for the whole range. An empty range, or a mode with bit 2 set, gives 3, the
// value for no type.
int KROReflectDrftRib::ComputeSupportEdgesType(int32_t first, int32_t last, int mode) {
  if (mode & 2) return 3;
  int result = 3;
  for (int32_t k = first; k >= 1 && k <= last && k <= GetNbNuplets(); ++k) {
    auto* step = dynamic_cast<KROReflectDrftRibNuplet*>(GetNuplet(k));
    if (!step) RaiseBadTopology();
    const int type = step->GetEdgeType();
    if (k == first)
      result = type;
    else if (type != result)
      RaiseBadTopology();
  }
  return result;
}

// ------------------------------------------------------------ edge types

int GetCurvatureSignAlongDraft(KRODomain* shell, KROFace* face, KROCurve* pcurve, const KROCrvLimits& limits,
                               const KROMathVector& pull) {
  // Finds whether the surface bends towards or away from its normal along the draft direction,
  // following the pcurve. The sign has to be the same and nonzero at all samples, because one
  // answer stands for the whole track; a surface straight in that direction therefore raises.
  auto* onFace = dynamic_cast<KROPCurve*>(pcurve);
  int16_t onSurface = 0, inShell = 0;
  KROSurface* surface = face ? face->GetSurface(&onSurface) : nullptr;
  if (!onFace || !surface || !shell || !shell->Owns(face, &inShell)) RaiseBadTopology();
  const double low = limits.GetLowValue(), high = limits.GetHighValue();
  int sign = 0;
  for (int i = 0; i < 20; ++i) {
    // Samples lie at the middles of twenty equal slices, from 2.5 to 97.5 percent of the range,
    // which keeps them off the ends.
    const double t = low + (high - low) * (0.025 + 0.05 * i);
    KROMathPoint2D uv;
    onFace->EvaluateUV(t, &uv);
    const KROLocalAnalysis2D local(surface, uv.GetX(), uv.GetY());
    const KROMathVector n = local.GetNormal();
    // The double product is the pull's projection on the tangent plane, reversed. The reversal is
    // harmless, as normal curvature is the same for opposite directions. Its length vanishes where
    // the normal is parallel to the pull, and no draft direction exists there.
    KROMathVector w = n ^ (n ^ pull);
    const double norm = w.Norm();
    if (!local.IsRegular() || norm < KROEpsg) RaiseBadTopology();
    w = w * (1.0 / norm);
    const KROMathVector& su = local.GetSu();
    const KROMathVector& sv = local.GetSv();
    // Writes the unit tangent w as x*su + y*sv by solving two equations, since su and sv need be
    // neither unit nor perpendicular. With a = 4, b = 0, c = 1, ru = 2 and rv = 0, det is 4 and
    // the direction is (0.5, 0). The test on det is relative to a*c, so it does not depend on the
    // scale of the parameters.
    const double a = su * su, b = su * sv, c = sv * sv, det = a * c - b * b;
    if (std::fabs(det) < KROEpsg * a * c) RaiseBadTopology();
    const double ru = w * su, rv = w * sv;
    const KROMathVector2D direction((ru * c - rv * b) / det, (rv * a - ru * b) / det);
    const double k = local.GetCurvatureAlongDirection(direction);
    const int s = k > 0.0 ? 1 : (k < 0.0 ? -1 : 0);
    if (s == 0 || (sign != 0 && s != sign)) RaiseBadTopology();
    sign = s;
  }
  // The sign found is relative to the surface's normal; the two senses turn it to the face's
  // normal as oriented in the shell.
  return sign * onSurface * inShell;
}

// Computed once from the track and the face, then cached, with 3 meaning not yet known. The
// support must be a face unless the type was carried over from a previous step.
int KROReflectDrftRibNuplet::GetEdgeType() {
  if (_edgeType != 3) return _edgeType;
  auto* tool = dynamic_cast<KROReflectDrftRibTool*>(GetTool());
  KROReflectDrftRibMacroTool* macro = tool ? tool->GetReflectMacroTool() : nullptr;
  auto* track = dynamic_cast<KROEdge*>(GetTrack(1));
  auto* face = dynamic_cast<KROFace*>(GetSupp(1)->GetSuppCell());
  KROEdgeCurve* curve = track ? track->GetCurve() : nullptr;
  if (!macro || !face || !curve) RaiseBadTopology();
  KROCurve* pcurve = curve->GetPCurveOn(face->GetSurface());
  KROCrvParam a, b;
  if (!pcurve || !track->GetVerticesParamsOnEdgeCurve(&a, &b)) RaiseBadTopology();
  // The vertices' parameters are on the edge curve, while the samples are taken on the pcurve, so
  // they are converted first. The edge may run against the pcurve, hence the ordering into low and
  // high when the limits are built.
  const double ta = curve->GetParamOnCurve(a, pcurve).GetParam(), tb = curve->GetParamOnCurve(b, pcurve).GetParam();
  KRODomain* shell = GetSupportDomain(1);
  if (shell && !shell->Owns(face)) shell = macro->GetSupportImage(shell);
  const int sign = GetCurvatureSignAlongDraft(shell, face, pcurve, KROCrvLimits(std::min(ta, tb), std::max(ta, tb)),
                                              macro->GetDirection());
  // The sign is taken against the face's oriented normal, which points into
  // the solid (a face's sense in its shell is -1 where its normal leaves the
  // matter). Where the face bends away from its outer side (1 here, a
  // sphere) the slope to the pull grows along the pull past the reflect
  // line: the part to replace, and the draft face, lie against the pull,
  // the convex side (type 1); where it bends towards it, along the pull,
  // the concave side (type 0).
  _edgeType = sign == 1 ? 1 : 0;
  return _edgeType;
}

// Tells on which side of the track the draft lies, as 1 or -1, cached with 2 meaning not yet
// known. It needs a solution with a side of 1 or -1.
int KROReflectDrftRibNuplet::GetDraftSide() {
  if (_draftSide != 2) return _draftSide;
  const int e = GetEdgeType();
  KROTopRibGeoNuplet* geo = GetGeoNuplet();
  const int s = geo ? geo->GetSide(0) : 0;
  if ((e != 0 && e != 1) || (s != 1 && s != -1)) RaiseInternal(0x20002);
  // ComputeSolOnNuplet sets the track orientation to minus the side, so the side cancels out in
  // the product. With both other orientations 1, type 1 and side -1 give 1 * 1 = 1, and type 1 and
  // side 1 give -1 * -1 = 1; type 0 gives -1 either way.
  const int value = ((s == -1 && e == 1) || (s != -1 && e == 0)) ? 1 : -1;
  _draftSide = static_cast<int16_t>(value * GetOrientation() * geo->GetCommonTrackOrientation() *
                                    GetSupp(1)->GetOrientation());
  return _draftSide;
}

// Compares the convexity of the supporting edge, measured between its first two faces in the
// shell, with the edge type of the step. The support must be an edge, so GetEdgeType can answer
// only from its cached value.
bool KROReflectDrftRibNuplet::WithSpecialFace() {
  auto* edge = dynamic_cast<KROEdge*>(GetSupp(1)->GetSuppCell());
  if (!edge) RaiseBadTopology();
  auto* tool = dynamic_cast<KROReflectDrftRibTool*>(GetTool());
  KROReflectDrftRibMacroTool* macro = tool ? tool->GetReflectMacroTool() : nullptr;
  KRODomain* shell = GetSupportDomain(1);
  if (macro && shell && !shell->Owns(edge)) shell = macro->GetSupportImage(shell);
  KROListPtrKROCell faces;
  edge->GetBnddFaces(GetCreationBody(), faces);
  KROFace* bumpers[2] = {nullptr, nullptr};
  int found = 0;
  for (int k = 1; k <= faces.Size() && found < 2; ++k)
    if (!shell || shell->Owns(faces[k])) bumpers[found++] = static_cast<KROFace*>(faces[k]);
  if (found < 2) RaiseBadTopology();
  KROTopSharpness sharpness;
  KROEvalGlobalSharpness(edge, bumpers[0], bumpers[1], sharpness, nullptr, shell);
  const int k = sharpness.convexity;
  // True for the pairs (1, 0) and (-1, 1) of convexity and type; any other convexity gives false.
  const int e = GetEdgeType();
  return (k == 1 && e == 0) || (k == -1 && e == 1);
}

// ------------------------------------------------------------ candidates

void KROReflectDrftRib::GetSupportCandidates(int direction, int mode, KROTopRibNuplet* nuplet,
                                             const KROSupContact& contact, int32_t index, KROTopRibSupCand* set) {
  // The base class fills the set first, and what follows only adds to it. On an edge the addition
  // goes in front of the base's candidates; on a face it is made only when the base found none.
  KROTopRib::GetSupportCandidates(direction, mode, nuplet, contact, index, set);
  auto* step = dynamic_cast<KROReflectDrftRibNuplet*>(nuplet);
  if (!_propagated || !step || !set) return;
  KROTopRibSupport* support = nuplet->GetSupp(index);
  KROCell* cell = support->GetSuppCell();
  KRODomain* shell = GetMacroTool()->GetSupportDomain(index);
  if (shell && cell && !shell->Owns(cell)) shell = GetMacroTool()->GetSupportImage(shell);
  const bool framework = set->GetNbSupportCandidates() > 0;
  if (cell && cell->GetDimension() == 1) {
    auto* k = static_cast<KROEdge*>(cell);
    KROCell* bumpers[2] = {nullptr, nullptr};
    int sides[2] = {0, 0}, flags[2] = {0, 0};
    if (ComputeBumpers(index, k, bumpers, sides, flags) != 2) RaiseBadTopology();
    auto* b1 = static_cast<KROFace*>(bumpers[0]);
    auto* b2 = static_cast<KROFace*>(bumpers[1]);
    int16_t inShell = 0;
    if (!shell || !shell->Owns(b1, &inShell)) RaiseBadTopology();
    std::unique_ptr<KROTopRibSupport> candidate;
    // A step still rolling continues onto a neighbouring edge; one that found its reflect point
    // leaves the edge for the first bumper face.
    if (step->IsStillRolling(direction, index)) {
      KROVertex *start = nullptr, *end = nullptr;
      k->GetVertices(&start, &end);
      const int o = support->GetOrientation();
      if (o != 1 && o != -1) RaiseBadTopology();
      KROVertex* v = o == 1 ? end : start;
      // The edge after k through v on the first bumper.
      KROListPtrKROCell around;
      KROTopTools::GetBnddEdgesOnFace(v, b1, around);
      KROEdge* next = nullptr;
      for (int j = 1; j <= around.Size() && !next; ++j)
        if (around[j] != k) next = static_cast<KROEdge*>(around[j]);
      if (!next) RaiseBadTopology();
      KROEdge* chosen = nullptr;
      KROCell* faces[2] = {b1, b2};
      // If the next edge also borders the second face, the same two faces meet along it and it is
      // taken directly. If it is instead a smooth edge of the first face, the search crosses it to
      // the face beyond and takes that face's other edge at v. When neither holds, no candidate is
      // added.
      if (next->IsOnBorder(b2)) {
        chosen = next;
      } else if (IsSmoothEdge(next, b1, GetCreationBody())) {
        KROListPtrKROCell across;
        KROTopTools::GetBnddFacesOnShell(next, shell, across);
        KROFace* f2 = nullptr;
        for (int j = 1; j <= across.Size() && !f2; ++j)
          if (across[j] != b1) f2 = static_cast<KROFace*>(across[j]);
        if (!f2) RaiseBadTopology();
        KROListPtrKROCell onF2;
        KROTopTools::GetBnddEdgesOnFace(v, f2, onF2);
        for (int j = 1; j <= onF2.Size() && !chosen; ++j)
          if (onF2[j] != next) chosen = static_cast<KROEdge*>(onF2[j]);
        if (!chosen) RaiseBadTopology();
        KROListPtrKROCell beside;
        KROTopTools::GetBnddFacesOnShell(chosen, shell, beside);
        faces[0] = f2;
        // The second bumper is looked up afresh, because the chosen edge need not border either of
        // the old faces. It stays null if the shell has no other face there, and is then left out.
        faces[1] = nullptr;
        for (int j = 1; j <= beside.Size() && !faces[1]; ++j)
          if (beside[j] != f2) faces[1] = beside[j];
      }
      if (chosen) {
        KROVertex *cs = nullptr, *ce = nullptr;
        chosen->GetVertices(&cs, &ce);
        // The orientation is kept when the two edges run head to tail through v and reversed
        // otherwise. With o equal to 1 and v the end of both edges, the new support gets -1.
        const bool along = (v == end && v == cs) || (v == start && v == ce);
        candidate.reset(new KROTopRibSupport(chosen, along ? o : -o, 1, 1));
        for (KROCell* bumper : faces)
          if (bumper) candidate->AddBumper(bumper, 2);
      }
    } else {
      // The face takes its sense in the shell as orientation and keeps the support and solution
      // types of the edge.
      candidate.reset(new KROTopRibSupport(b1, inShell == -1 ? -1 : 1, support->GetSupportType(),
                                           support->GetSolType()));
    }
    if (!candidate) return;
    // An inserted candidate is handed over for good, whereas AddIfNew leaves this function owning
    // the object it was shown.
    if (framework)
      set->InsertSupportCandidate(1, candidate.release());
    else
      set->AddIfNew(candidate.get(), true);
    return;
  }
  if (!cell || cell->GetDimension() != 2) RaiseBadTopology();
  if (framework) return;
  auto* edge = dynamic_cast<KROEdge*>(contact.GetLinkCell());
  if (!edge) RaiseBadTopology();
  auto* face = static_cast<KROFace*>(cell);
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(edge, shell, faces);
  // Stays null when no different face of the shell borders the edge, as on a seam; the candidate
  // then has one bumper.
  KROCell* other = nullptr;
  for (int j = 1; j <= faces.Size() && !other; ++j)
    if (faces[j] != face) other = faces[j];
  // The edge's orientation in the face's loops.
  int onEdge = 0;
  for (int j = 1; j <= face->GetNbDomains() && !onEdge; ++j) {
    int16_t sense = 0;
    if (KRODomain* loop = face->GetDomain(j); loop && loop->Owns(edge, &sense)) onEdge = sense;
  }
  // The line goes from the face onto its boundary edge, and the draft side and the edge's sense in
  // its loop fix the way along it. Draft side 1 with sense 1 gives -1 * -1 = 1, and draft side -1
  // with sense 1 gives -1.
  const int orientation = (step->GetDraftSide() == 1 ? -1 : 1) * (onEdge == 1 ? -1 : 1);
  KROTopRibSupport candidate(edge, orientation, 1, 1);
  candidate.AddBumper(face, 2);
  if (other) candidate.AddBumper(other, 2);
  set->AddIfNew(&candidate, true);
}
