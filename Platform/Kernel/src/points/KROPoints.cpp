// Points of the kernel: the interfaces' helpers and the implementation
// classes.
#include <string>
#include <utility>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROEdgeCurve.h"
#include "KROKindCast.h"
#include "KROMacroPoint.h"
#include "KROMetaClass.h"
#include "KROPCurve.h"
#include "KROObjectArgument.h"
#include "KROPointImpl.h"
#include "KROPointOnCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROPointerTable.h"
#include "KROSurface.h"

KRO_IMPLEMENT_INTERFACE(KROPoint, KROGeometry, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROCartesianPoint, KROPoint, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPointOnCurve, KROPoint, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPointOnSurface, KROPoint, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPointOnEdgeCurve, KROPointOnCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROMacroPoint, KROPoint, "GeomKernel")

// ------------------------------------------------------------ KROPoint helpers

void KROPoint::GetCoord(double& x, double& y, double& z) const { GetMathPoint().GetCoord(x, y, z); }

void KROPoint::GetCoord(double coord[3]) const { GetMathPoint().GetCoord(coord); }

void KROPoint::GetRepresentations(KROListPtr<KROPoint>& points) const {
  points.RemoveAll();
  const int n = GetNbRepresentations();
  for (int i = 1; i <= n; ++i) points.Append(GetRepresentation(i));
}

int KROPoint::HasRepresentation(const KROPoint* point) const {
  if (!point) return 0;
  const int n = GetNbRepresentations();
  for (int i = 1; i <= n; ++i)
    if (GetRepresentation(i) == point) return 1;
  return 0;
}

namespace {

// Breadth-first walk over a point and its representations, each point once;
// the visitor answers true to stop.
template <class F>
bool WalkBreadthFirst(const KROPoint* start, F visit) {
  // The points met, in the order met, read in turn: a point holds a few
  // others, so they are kept in place and found again by a scan; past
  // kInPlace of them a flat table answers which were met.
  constexpr size_t kInPlace = 16;
  const KROPoint* first[kInPlace];
  std::vector<const KROPoint*> more;
  KROPointerTable<char> seen;
  size_t count = 0;
  auto at = [&](size_t i) { return i < kInPlace ? first[i] : more[i - kInPlace]; };
  auto meet = [&](const KROPoint* p) {
    if (count < kInPlace) {
      for (size_t i = 0; i < count; ++i)
        if (first[i] == p) return;
      first[count++] = p;
      return;
    }
    if (seen.Empty())
      for (size_t i = 0; i < kInPlace; ++i) seen.Insert(first[i]);
    if (!seen.Insert(p)) return;
    more.push_back(p);
    ++count;
  };
  meet(start);
  for (size_t k = 0; k < count; ++k) {
    const KROPoint* p = at(k);
    if (visit(p)) return true;
    const int n = p->GetNbRepresentations();
    for (int i = 1; i <= n; ++i)
      if (const KROPoint* r = p->GetRepresentation(i)) meet(r);
  }
  return false;
}

// The parameter on `curve` of a point given on `support` at `param`: the
// curve itself, a curve of the support's tree when the support is an edge
// curve, or an edge curve holding the support.
bool CarryOnto(const KROCurve* support, const KROCrvParam& param, const KROCurve* curve, KROCrvParam& out) {
  if (!support || !curve) return false;
  if (support == curve) {
    out = param;
    return true;
  }
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(support)) {
    if (ec->GetOrientation(curve) != 0) {
      ec->TransferParam(ec, param, curve, out, 1);
      return true;
    }
  }
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) {
    if (ec->GetOrientation(support) != 0) {
      ec->TransferParam(support, param, ec, out, 1);
      return true;
    }
  }
  return false;
}

// The parameter on `curve` of one point (no walk).
bool ParamOfPointOn(const KROPoint* p, const KROCurve* curve, KROCrvParam& out) {
  if (const KROPointOnEdgeCurve* poec = KROKindCast<const KROPointOnEdgeCurve>(p))
    return poec->GetParamOnCurve(curve, out) != 0;
  if (const KROPointOnCurve* poc = KROKindCast<const KROPointOnCurve>(p)) {
    KROCrvParam t;
    poc->GetParam(t);
    return CarryOnto(poc->GetCurve(), t, curve, out);
  }
  return false;
}

}  // namespace

int KROPoint::GetSurParamOn(const KROSurface* surface, KROSurParam& param) const {
  if (!surface) return 0;
  return WalkBreadthFirst(this, [&](const KROPoint* p) {
           if (const KROPointOnSurface* pos = KROKindCast<const KROPointOnSurface>(p)) {
             if (pos->GetSurface() != surface) return false;
             pos->GetParam(param);
             return true;
           }
           const KROPointOnCurve* poc = KROKindCast<const KROPointOnCurve>(p);
           if (!poc) return false;
           const KROCurve* c = poc->GetCurve();
           const KROPCurve* pc = KROKindCast<const KROPCurve>(c);
           if (!pc || pc->GetSurface() != surface) {
             const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(c);
             pc = ec ? ec->GetPCurveOn(surface) : nullptr;
           }
           if (!pc) return false;
           KROCrvParam t;
           if (!ParamOfPointOn(p, pc, t)) return false;
           param = pc->EvalSurParam(t);
           return true;
         })
             ? 1
             : 0;
}

int KROPoint::GetCrvParamOn(const KROCurve* curve, KROCrvParam& param) const {
  if (!curve) return 0;
  return WalkBreadthFirst(this, [&](const KROPoint* p) { return ParamOfPointOn(p, curve, param); }) ? 1 : 0;
}

KROCartesianPoint* KROPoint::GetCartesianPoint() const {
  KROCartesianPoint* found = nullptr;
  WalkBreadthFirst(this, [&](const KROPoint* p) {
    found = KROKindCast<KROCartesianPoint>(const_cast<KROPoint*>(p));
    return found != nullptr;
  });
  return found;
}

int KROPoint::IncludesCartesianPoint() const { return GetCartesianPoint() ? 1 : 0; }

KROCrvParam KROPointOnCurve::GetCrvParam() const {
  KROCrvParam p;
  GetParam(p);
  return p;
}

KROSurParam KROPointOnSurface::GetSurParam() const {
  KROSurParam p;
  GetParam(p);
  return p;
}

KROPointOnEdgeCurve* KROMacroPoint::GetPointOnEdgeCurve(const KROCurve* edgeCurve) const {
  if (!edgeCurve) return nullptr;
  const int n = GetNbPoints();
  auto onCurve = [&](const KROCurve* c) -> KROPointOnEdgeCurve* {
    for (int i = 1; i <= n; ++i) {
      KROPointOnEdgeCurve* p = KROKindCast<KROPointOnEdgeCurve>(GetPoint(i));
      if (p && p->GetEdgeCurve() == c) return p;
    }
    return nullptr;
  };
  if (KROPointOnEdgeCurve* p = onCurve(edgeCurve)) return p;
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(edgeCurve)) {
    KROListPtr<KROCurve> all;
    ec->GetAllCurves(all);
    for (int i = 1; i <= all.Size(); ++i)
      if (KROPointOnEdgeCurve* p = onCurve(all[i])) return p;
  }
  return nullptr;
}

// ------------------------------------------------------------ implementations

namespace kro_kernel {

KRO_IMPLEMENT_KERNEL_CLASS(CartesianPointImpl, KROCartesianPoint)
KRO_IMPLEMENT_KERNEL_CLASS(PointOnCurveImpl, KROPointOnCurve)
KRO_IMPLEMENT_KERNEL_CLASS(PointOnSurfaceImpl, KROPointOnSurface)
KRO_IMPLEMENT_KERNEL_CLASS(PointOnEdgeCurveImpl, KROPointOnEdgeCurve)
KRO_IMPLEMENT_KERNEL_CLASS(MacroPointImpl, KROMacroPoint)

void CheckAlive(const ObjectNode* node, const char* what) {
  if (node->Removed()) KRORaiseGeoObIn("GeoObInRemoved", (std::string(what) + " was removed from its factory").c_str());
}

void CheckAttachable(const KROPoint* holder, KROPoint* point) {
  KROCheckObjectArgument(point, "point to attach");
  if (point == holder) KRORaiseGeoObIn("GeoObInCycle", "a point cannot be attached to itself");
  // The point must not hold the holder, directly or through its own points.
  if (WalkBreadthFirst(point, [&](const KROPoint* p) { return p == holder; }))
    KRORaiseGeoObIn("GeoObInCycle", "the point to attach already holds the point it is attached to");
}

// ------------------------------------------------------------ copies

namespace {

template <class T>
T* CheckedImage(CopyContext& ctx, T* source, const char* what) {
  KROGeometry* image = ctx.ImageOf(source);
  T* typed = KROKindCast<T>(image);
  if (!typed)
    KRORaiseGeoObIn("GeoObInImage", (std::string("the image of the point's ") + what + " is not of its kind").c_str());
  // The message is only made when the check fails.
  if (!ctx.Target()->IsValidObject(typed))
    ctx.Target()->Check(typed, (std::string("the image of the point's ") + what).c_str());
  return typed;
}

// A position of the source carried into the copy.
KROMathPoint PositionInCopy(CopyContext& ctx, const KROMathPoint& position) {
  const KROMathTransformation* t = ctx.Transformation();
  return t ? *t * position : position;
}

[[noreturn]] void RaiseNotOnImage(const char* what) {
  KRORaiseGeoObIn("GeoObInImage", (std::string("the point does not lie on the image of its ") + what).c_str());
}

KROCrvParam ParamOnImage(CopyContext& ctx, const KROCurve* image, const KROMathPoint& position) {
  KROCrvParam t;
  double d = 0.0;
  if (!image->GetParamOfPoint(PositionInCopy(ctx, position), t, nullptr, &d) ||
      d > ctx.Target()->GetResolution(0))
    RaiseNotOnImage("curve");
  return KROCrvParam(0, t.GetParam(), image);
}

}  // namespace

KROCurve* CurveImage(CopyContext& ctx, KROCurve* curve) { return CheckedImage(ctx, curve, "curve"); }
KROSurface* SurfaceImage(CopyContext& ctx, KROSurface* surface) { return CheckedImage(ctx, surface, "surface"); }

CartesianPointImpl::CartesianPointImpl(FactoryImpl* f, const KROMathPoint& p)
    : PointBase<KROCartesianPoint>(f, KROTypeCartesianPoint), _p(p) {}

PointBase<KROCartesianPoint>* CartesianPointImpl::MakeCopy(CopyContext& ctx) const {
  const KROMathTransformation* t = ctx.Transformation();
  return new (ctx.Target()) CartesianPointImpl(ctx.Target(), t ? *t * _p : _p);
}

void CartesianPointImpl::Transform(const KROMathTransformation& t) {
  CheckAlive(this, "point");
  _p = t * _p;
}

PointBase<KROPointOnCurve>* PointOnCurveImpl::MakeCopy(CopyContext& ctx) const {
  KROCurve* image = CurveImage(ctx, _support);
  const KROCrvParam p = ctx.KeepsParameters(_support) ? KROCrvParam(0, _param.GetParam(), image)
                                                    : ParamOnImage(ctx, image, GetMathPoint());
  return new (ctx.Target()) PointOnCurveImpl(ctx.Target(), image, p);
}

PointBase<KROPointOnSurface>* PointOnSurfaceImpl::MakeCopy(CopyContext& ctx) const {
  KROSurface* image = SurfaceImage(ctx, _support);
  KROSurParam p(_param.GetU(), _param.GetV(), image);
  if (!ctx.KeepsParameters(_support)) {
    double d = 0.0;
    if (!image->GetParamOfPoint(PositionInCopy(ctx, GetMathPoint()), p, nullptr, &d) ||
        d > ctx.Target()->GetResolution(0))
      RaiseNotOnImage("surface");
    p.SetReference(image);
  }
  return new (ctx.Target()) PointOnSurfaceImpl(ctx.Target(), image, p);
}

PointOnEdgeCurveImpl::PointOnEdgeCurveImpl(FactoryImpl* f, KROEdgeCurve* edgeCurve, const KROCrvParam& param,
                                           GivenParams given, CurveParams computed)
    : PointBase<KROPointOnEdgeCurve>(f, KROTypePointOnEdgeCurve), _ec(edgeCurve), _s(param), _given(std::move(given)),
      _computed(std::move(computed)) {
  _s.SetReference(_ec);
  ObjectNode::Use(_ec);
}

PointOnEdgeCurveImpl::CurveParams PointOnEdgeCurveImpl::ComputeParams(const KROEdgeCurve* edgeCurve,
                                                                      const KROCrvParam& param,
                                                                      const GivenParams& given) {
  // Placed on every curve of the tree: the parameters are computed once.
  CurveParams out;
  auto place = [&](const KROCurve* c) {
    for (const auto& g : given)
      if (g.first == c) return;
    KROCrvParam t;
    edgeCurve->TransferParam(edgeCurve, param, c, t, 1);
    out.emplace_back(c, t);
  };
  // An edge curve of curves alone (no edge curve among them, the usual
  // tree) is walked in place; each curve once, in member order, as the
  // whole tree's walk gives them.
  const int n = edgeCurve->GetNbCurves();
  bool flat = true;
  for (int i = 1; i <= n && flat; ++i) flat = !KROKindCast<const KROEdgeCurve>(edgeCurve->GetCurve(i));
  // Room for the curves `given` leaves out (none, and no allocation, for a
  // point made on the only curve of its edge curve).
  auto reserveFor = [&](size_t curves) {
    if (curves > given.size()) out.reserve(curves - given.size());
  };
  if (flat) {
    reserveFor(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
      const KROCurve* c = edgeCurve->GetCurve(i);
      bool seen = !c;
      for (int k = 1; k < i && !seen; ++k) seen = edgeCurve->GetCurve(k) == c;
      if (!seen) place(c);
    }
    return out;
  }
  KROListPtr<KROCurve> all;
  edgeCurve->GetAllCurves(all);
  reserveFor(static_cast<size_t>(all.Size()));
  for (int i = 1; i <= all.Size(); ++i) place(all[i]);
  return out;
}

KROMathPoint PointOnEdgeCurveImpl::GetMathPoint() const {
  CheckAlive(this, "point");
  KROMathPoint p;
  _ec->Evaluate(_s.GetParam(), &p);
  return p;
}

int PointOnEdgeCurveImpl::GetParamOnCurve(const KROCurve* curve, KROCrvParam& param) const {
  if (!curve || !_ec) return 0;
  if (curve == _ec) {
    param = _s;
    return 1;
  }
  for (const auto& g : _given)
    if (g.first == curve) {
      param = g.second;
      return 1;
    }
  for (const auto& c : _computed)
    if (c.first == curve) {
      param = c.second;
      return 1;
    }
  // Curves added to the edge curve later, or an edge curve holding this
  // point's edge curve: computed now and kept when inside the tree.
  KROCrvParam t;
  if (_ec->GetOrientation(curve) != 0) {
    _ec->TransferParam(_ec, _s, curve, t, 1);
    _computed.emplace_back(curve, t);
  } else if (!CarryOnto(_ec, _s, curve, t)) {
    return 0;
  }
  param = t;
  return 1;
}

void PointOnEdgeCurveImpl::AddParamOnCurve(const KROCurve* curve, const KROCrvParam& param) {
  CheckAlive(this, "point");
  if (!curve) KRORaiseGeoObIn("GeoObInNull", "curve is null");
  if (!param.IsValuable()) KRORaiseGeoObIn("GeoObInNotValuable", "the parameter has no value");
  if (curve == _ec) KRORaiseGeoObIn("GeoObInEdgeCurveParam", "the edge-curve parameter of a point is fixed");
  if (_ec->GetOrientation(curve) == 0)
    KRORaiseGeoObIn("GeoObInNotHeld", "the curve is not held by the point's edge curve");
  KROCrvParam p = param;
  p.SetReference(curve);
  for (auto& g : _given)
    if (g.first == curve) {
      g.second = p;
      return;
    }
  _given.emplace_back(curve, p);
}

PointBase<KROPointOnEdgeCurve>* PointOnEdgeCurveImpl::MakeCopy(CopyContext& ctx) const {
  KROEdgeCurve* image = CheckedImage(ctx, _ec, "edge curve");
  KROCrvParam s = _s;
  GivenParams given;
  if (image == _ec) {
    given = _given;
  } else if (_given.empty()) {
    if (!ctx.KeepsParameters(_ec)) s = ParamOnImage(ctx, image, GetMathPoint());
  } else if (ctx.KeepsParameters(_ec)) {
    // The copy of an edge curve holds the images of its curves in the same
    // order: the given parameters go to the curves at the same places, and
    // keep their values on the images that keep their parameters.
    KROListPtr<KROCurve> from, to;
    _ec->GetAllCurves(from);
    image->GetAllCurves(to);
    for (const auto& g : _given)
      for (int i = 1; i <= from.Size() && i <= to.Size(); ++i)
        if (from[i] == g.first) {
          if (ctx.KeepsParameters(g.first)) given.emplace_back(to[i], KROCrvParam(0, g.second.GetParam(), to[i]));
          break;
        }
  } else {
    s = ParamOnImage(ctx, image, GetMathPoint());
  }
  s.SetReference(image);
  CurveParams computed;
  if (image == _ec || !ctx.KeepsParameters(_ec) || !CarryComputed(ctx, image, s, given, computed))
    computed = ComputeParams(image, s, given);
  return new (ctx.Target()) PointOnEdgeCurveImpl(ctx.Target(), image, s, std::move(given), std::move(computed));
}

bool PointOnEdgeCurveImpl::CarryComputed(CopyContext& ctx, const KROEdgeCurve* image, const KROCrvParam& s,
                                         const GivenParams& given, CurveParams& out) const {
  // The copy of an edge curve of curves alone holds the images of its
  // curves in the same order, with the same maps where the copy keeps a
  // curve's parameters: the parameter this point computed on such a curve
  // is the transfer's answer on its image, taken over instead of computed
  // again. The same walk as ComputeParams: each curve once, in member
  // order, those `given` holds left out.
  const int n = image->GetNbCurves();
  if (n != _ec->GetNbCurves()) return false;
  out.clear();
  out.reserve(static_cast<size_t>(n));  // one allocation past the pairs kept in place
  for (int i = 1; i <= n; ++i) {
    const KROCurve* c = image->GetCurve(i);
    const KROCurve* from = _ec->GetCurve(i);
    if (!c || !from || KROKindCast<const KROEdgeCurve>(c)) return false;
    bool seen = false;
    for (int k = 1; k < i && !seen; ++k) seen = image->GetCurve(k) == c;
    for (const auto& g : given) seen = seen || g.first == c;
    if (seen) continue;
    const KROCrvParam* known = nullptr;
    if (ctx.KeepsParameters(from))
      for (const auto& e : _computed)
        if (e.first == from) {
          known = &e.second;
          break;
        }
    if (known) {
      out.emplace_back(c, KROCrvParam(known->GetParam(), c));
    } else {
      KROCrvParam t;
      image->TransferParam(image, s, c, t, 1);
      out.emplace_back(c, t);
    }
  }
  return true;
}

void PointOnEdgeCurveImpl::CollectSupport(std::vector<KROGeometry*>& out) const {
  if (_ec) out.push_back(_ec);
}

void PointOnEdgeCurveImpl::DropSupport() {
  if (_ec) ObjectNode::Unuse(_ec);
  _ec = nullptr;
  _given.clear();
  _computed.clear();
}

MacroPointImpl::MacroPointImpl(FactoryImpl* f) : PointBase<KROMacroPoint>(f, KROTypeMacroPoint) {}

PointBase<KROMacroPoint>* MacroPointImpl::MakeCopy(CopyContext& ctx) const { return new (ctx.Target()) MacroPointImpl(ctx.Target()); }

KROMathPoint MacroPointImpl::GetMathPoint() const {
  CheckAlive(this, "macro point");
  if (Reps().empty()) KRORaiseGeoObIn("GeoObInEmptyPoint", "the macro point holds no point");
  return Reps().front()->GetMathPoint();
}

}  // namespace kro_kernel
