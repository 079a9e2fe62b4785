// Files of newer geometry: encoding, decoding, saving and reading.
#include "KROPLXContainerFile.h"
#include "KROPLXContainerEncode.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCloudOfPoints.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROCrvLimits.h"
#include "KRODurableFile.h"
#include "KROEllipse.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROMathSetOfPoints.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCircle.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"

namespace {

// Turns a list of geometry objects into bytes and back, with file saving and reading as thin
// layers around those two steps. On the way out, Encoder has Describe flatten objects into records
// of integers and reals, and Write lays the records out after a short header. On the way in,
// Reader cuts the bytes into records again and Make builds objects from them in the factory,
// taking values through Values in the order Describe put them. Records refer to one another only
// by position, so a surface has to stand before the curves that lie on it. Describe and Make must
// be changed together, since neither stores names or tags for the values.
const char kMagic[8] = {'K', 'R', 'O', 'P', 'L', 'X', 'C', '1'};
// Reading accepts this number alone, so raising it makes files written under the old number
// unreadable unless the decoder learns to take both.
const uint32_t kVersion = 1;
// Degrees above this are refused on reading.
const int32_t kMaxDegree = 64;

// These numbers are stored in the files, so existing ones must not be reused or shifted. A new
// kind needs its own number, a branch in Describe and a case in Make; a number Make does not know
// is reported as a damaged object.
enum Kind : uint32_t {
  kPoint = 1,
  kLine = 2,
  kCircle = 3,
  kEllipse = 4,
  kNurbsCurve = 5,
  kPlane = 6,
  kNurbsSurface = 7,
  kCloud = 8,
  kCylinder = 9,
  kCone = 10,
  kSphere = 11,
  kTorus = 12,
  kPLine = 13,
  kPCircle = 14,
  kPEllipse = 15,
  kPNurbs = 16,
};

// One object's record.
struct Record {
  uint32_t kind = 0;
  // Integers and reals are kept in two separate lists, so only the order within each list matters,
  // not how the two are interleaved in Describe or Make.
  std::vector<int32_t> ints;
  std::vector<double> reals;
  void Add(const KROMathPoint& p) { reals.insert(reals.end(), {p.GetX(), p.GetY(), p.GetZ()}); }
  void Add(const KROMathVector& v) { reals.insert(reals.end(), {v.GetX(), v.GetY(), v.GetZ()}); }
};

// Low byte first whatever the machine's own order: 258 goes out as 2, 1, 0, 0. Negative integers
// pass through as their unsigned pattern and are cast back on reading.
void PutWord(std::vector<unsigned char>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
}
// The bit pattern is copied rather than printed, so a double comes back exactly, negative zero and
// infinities included.
void PutReal(std::vector<unsigned char>& out, double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// Limits are the last reals of a curve's record, which is why Make takes them after everything
// else.
void AddCurveLimits(Record& r, const KROCurve* c) {
  KROCrvLimits l;
  c->GetLimits(l);
  r.reals.insert(r.reals.end(), {l.GetLowValue(), l.GetHighValue()});
}
void AddSurfaceLimits(Record& r, const KROSurface* s) {
  KROSurLimits l;
  s->GetLimits(l);
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  r.reals.insert(r.reals.end(), {u0, u1, v0, v1});
}
void AddKnots(Record& r, const KROKnotVector& k) {
  r.reals.insert(r.reals.end(), k.GetKnots().begin(), k.GetKnots().end());
}
// Nine reals. The third direction is not stored; Frame rebuilds it as the normal of the plane of
// the first two.
void AddConicFrame(Record& r, const KROMathAxis& axis) {
  r.Add(axis.GetOrigin());
  r.Add(axis.GetFirstDirection());
  r.Add(axis.GetSecondDirection());
}

class Encoder;
bool Describe(KROGeometry* g, Record& r, Encoder& encoder);

// The records in writing order: a pcurve's surface is written before it
// (added when the list does not hold it earlier).
class Encoder {
 public:
  // Returns false for a null object as well as for one Describe refuses, and then adds no record
  // for it. The same object given twice gets two records, and later curves refer to the newer one.
  bool Add(KROGeometry* g) {
    Record r;
    if (!g || !Describe(g, r, *this)) return false;
    // The position is taken after Describe, not before, because describing a curve on a surface
    // may itself append the surface. With an empty encoder the surface then takes 0 and the curve
    // 1.
    _index[g] = static_cast<int32_t>(_records.size());
    _records.push_back(std::move(r));
    return true;
  }
  // The position of the surface's record, written first when needed; -1
  // when it cannot be.
  int32_t SurfaceIndex(KROSurface* s) {
    // The map is keyed by the KROGeometry address, so a surface reached through a curve matches
    // the same surface given in the list.
    auto* g = static_cast<KROGeometry*>(s);
    const auto found = _index.find(g);
    if (found != _index.end()) return found->second;
    return Add(g) ? _index[g] : -1;
  }
  const std::vector<Record>& Records() const { return _records; }

 private:
  std::vector<Record> _records;
  std::map<const KROGeometry*, int32_t> _index;
};

// A pcurve's surface position, first of its integers; false without one.
bool AddSurface(Record& r, KROPCurve* p, Encoder& encoder) {
  // Runs before the curve's other integers are pushed, since Make expects the surface position at
  // the front.
  KROSurface* s = p->GetSurface();
  const int32_t at = s ? encoder.SurfaceIndex(s) : -1;
  if (at < 0) return false;
  r.ints.push_back(at);
  return true;
}

// The record of an object; false for a kind the format does not hold.
bool Describe(KROGeometry* g, Record& r, Encoder& encoder) {
  // The casts are tried in order and the first match wins, so a type derived from one tested here
  // would have to come before it. When false is returned the record may be partly filled; Add
  // drops it.
  if (auto* p = dynamic_cast<KROCartesianPoint*>(g)) {
    r.kind = kPoint;
    r.Add(p->GetMathPoint());
  } else if (auto* l = dynamic_cast<KROLine*>(g)) {
    r.kind = kLine;
    r.Add(l->GetOrigin());
    r.Add(l->GetDirection());
    AddCurveLimits(r, l);
  } else if (auto* c = dynamic_cast<KROCircle*>(g)) {
    r.kind = kCircle;
    AddConicFrame(r, c->GetAxis());
    r.reals.push_back(c->GetRadius());
    AddCurveLimits(r, c);
  } else if (auto* e = dynamic_cast<KROEllipse*>(g)) {
    r.kind = kEllipse;
    AddConicFrame(r, e->GetAxis());
    r.reals.insert(r.reals.end(), {e->GetMajorRadius(), e->GetMinorRadius()});
    AddCurveLimits(r, e);
  } else if (auto* n = dynamic_cast<KRONurbsCurve*>(g)) {
    const KROKnotVector k = n->GetKnotVector();
    // The record has no place for periodicity, so a periodic knot vector is refused rather than
    // written as an ordinary one.
    if (k.IsPeriodic()) return false;
    r.kind = kNurbsCurve;
    const bool rational = n->IsRational() != 0;
    // Integers are degree, knot count, rational flag, then one multiplicity per distinct knot;
    // reals are knots, poles, weights if rational, limits. A polynomial curve of degree 2 on knots
    // 0 and 1, each of multiplicity 3, has 3 poles: integers 2, 2, 0, 3, 3 and 2 + 9 + 2 = 13
    // reals.
    r.ints = {k.GetDegree(), static_cast<int32_t>(k.GetKnots().size()), rational ? 1 : 0};
    r.ints.insert(r.ints.end(), k.GetMultiplicities().begin(), k.GetMultiplicities().end());
    AddKnots(r, k);
    for (int i = 1; i <= n->GetNbPoles(); ++i) r.Add(n->GetPole(i));
    if (rational)
      for (int i = 1; i <= n->GetNbPoles(); ++i) r.reals.push_back(n->GetWeight(i));
    AddCurveLimits(r, n);
  } else if (auto* p = dynamic_cast<KROPlane*>(g)) {
    r.kind = kPlane;
    const KROMathPlane m = p->GetMathPlane();
    r.Add(m.GetOrigin());
    r.Add(m.GetFirstDirection());
    r.Add(m.GetSecondDirection());
    AddSurfaceLimits(r, p);
  } else if (auto* s = dynamic_cast<KRONurbsSurface*>(g)) {
    const KROKnotVector u = s->GetUKnotVector(), v = s->GetVKnotVector();
    if (u.IsPeriodic() || v.IsPeriodic()) return false;
    r.kind = kNurbsSurface;
    const bool rational = s->IsRational() != 0;
    r.ints = {u.GetDegree(), v.GetDegree(), static_cast<int32_t>(u.GetKnots().size()),
              static_cast<int32_t>(v.GetKnots().size()), rational ? 1 : 0};
    r.ints.insert(r.ints.end(), u.GetMultiplicities().begin(), u.GetMultiplicities().end());
    r.ints.insert(r.ints.end(), v.GetMultiplicities().begin(), v.GetMultiplicities().end());
    AddKnots(r, u);
    AddKnots(r, v);
    // Poles go out with v running fastest, and the weights below follow the same order; Make hands
    // both to the factory as flat lists in that order.
    for (int i = 1; i <= s->GetNbUPoles(); ++i)
      for (int j = 1; j <= s->GetNbVPoles(); ++j) r.Add(s->GetPole(i, j));
    if (rational)
      for (int i = 1; i <= s->GetNbUPoles(); ++i)
        for (int j = 1; j <= s->GetNbVPoles(); ++j) r.reals.push_back(s->GetWeight(i, j));
    AddSurfaceLimits(r, s);
  } else if (auto* cy = dynamic_cast<KROCylinder*>(g)) {
    r.kind = kCylinder;
    AddConicFrame(r, cy->GetAxis());
    r.reals.push_back(cy->GetRadius());
    AddSurfaceLimits(r, cy);
  } else if (auto* co = dynamic_cast<KROCone*>(g)) {
    r.kind = kCone;
    AddConicFrame(r, co->GetAxis());
    r.reals.insert(r.reals.end(), {co->GetRadius(), co->GetHalfAngle()});
    AddSurfaceLimits(r, co);
  } else if (auto* sp = dynamic_cast<KROSphere*>(g)) {
    r.kind = kSphere;
    AddConicFrame(r, sp->GetAxis());
    r.reals.push_back(sp->GetRadius());
    AddSurfaceLimits(r, sp);
  } else if (auto* to = dynamic_cast<KROTorus*>(g)) {
    r.kind = kTorus;
    AddConicFrame(r, to->GetAxis());
    r.reals.insert(r.reals.end(), {to->GetMajorRadius(), to->GetMinorRadius()});
    AddSurfaceLimits(r, to);
  } else if (auto* pl = dynamic_cast<KROPLine*>(g)) {
    r.kind = kPLine;
    if (!AddSurface(r, pl, encoder)) return false;
    const KROSurParam o = pl->GetOrigin();
    const KROMathVector2D d = pl->GetDirection();
    r.reals.insert(r.reals.end(), {o.GetU(), o.GetV(), d.GetX(), d.GetY()});
    AddCurveLimits(r, pl);
  } else if (auto* pc = dynamic_cast<KROPCircle*>(g)) {
    r.kind = kPCircle;
    if (!AddSurface(r, pc, encoder)) return false;
    const KROSurParam c = pc->GetCenter();
    r.reals.insert(r.reals.end(), {c.GetU(), c.GetV(), pc->GetRadius()});
    AddCurveLimits(r, pc);
  } else if (auto* pe = dynamic_cast<KROPEllipse*>(g)) {
    r.kind = kPEllipse;
    if (!AddSurface(r, pe, encoder)) return false;
    const KROSurParam c = pe->GetCenter();
    r.reals.insert(r.reals.end(),
                   {c.GetU(), c.GetV(), pe->GetMajorRadius(), pe->GetMinorRadius(), pe->GetAxisAngle()});
    AddCurveLimits(r, pe);
  } else if (auto* pn = dynamic_cast<KROPNurbs*>(g)) {
    const KROKnotVector k = pn->GetKnotVector();
    // Tested before AddSurface, so that a refused curve does not leave a surface record behind
    // that nobody asked for.
    if (k.IsPeriodic()) return false;
    r.kind = kPNurbs;
    if (!AddSurface(r, pn, encoder)) return false;
    const bool rational = pn->IsRational() != 0;
    r.ints.insert(r.ints.end(), {k.GetDegree(), static_cast<int32_t>(k.GetKnots().size()), rational ? 1 : 0});
    r.ints.insert(r.ints.end(), k.GetMultiplicities().begin(), k.GetMultiplicities().end());
    AddKnots(r, k);
    for (int i = 1; i <= pn->GetNbPoles(); ++i) {
      const KROMathPoint2D p = pn->GetPole(i);
      r.reals.insert(r.reals.end(), {p.GetX(), p.GetY()});
    }
    if (rational)
      for (int i = 1; i <= pn->GetNbPoles(); ++i) r.reals.push_back(pn->GetWeight(i));
    AddCurveLimits(r, pn);
  } else if (auto* cloud = dynamic_cast<KROCloudOfPoints*>(g)) {
    r.kind = kCloud;
    // The number of sets and the size of each come first as integers, so the points can follow as
    // one run of reals after the step.
    r.ints.push_back(cloud->GetNbSets());
    for (int i = 1; i <= cloud->GetNbSets(); ++i) r.ints.push_back(cloud->GetSet(i).GetNumberOfPoints());
    r.reals.push_back(cloud->GetStep());
    for (int i = 1; i <= cloud->GetNbSets(); ++i)
      for (const KROMathPoint& p : cloud->GetSet(i).GetPoints()) r.Add(p);
  } else {
    return false;
  }
  return true;
}

void Tell(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// Reads the bytes in order, every read checked against what is left.
class Reader {
 public:
  // Keeps a pointer into the caller's bytes without copying them, so they must outlive the reader.
  Reader(const unsigned char* bytes, size_t length) : _at(bytes), _left(length) {}
  bool Word(uint32_t& w) {
    if (_left < 4) return false;
    w = 0;
    // Each byte is widened to unsigned before the shift, since shifting a promoted byte of 128 or
    // more by 24 would run into the sign bit of an int. A failed read leaves the position where it
    // was.
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(_at[i]) << (8 * i);
    _at += 4;
    _left -= 4;
    return true;
  }
  bool Real(double& d) {
    if (_left < 8) return false;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(_at[i]) << (8 * i);
    std::memcpy(&d, &bits, sizeof d);
    _at += 8;
    _left -= 8;
    return true;
  }
  bool Magic() {
    // The length is tested first, so an empty input with a null pointer is refused without the
    // pointer being read.
    if (_left < sizeof kMagic || std::memcmp(_at, kMagic, sizeof kMagic) != 0) return false;
    _at += sizeof kMagic;
    _left -= sizeof kMagic;
    return true;
  }
  // Lets the decoder compare a stored count with the bytes that remain before it allocates
  // anything for it.
  size_t Left() const { return _left; }

 private:
  const unsigned char* _at;
  size_t _left;
};

// Takes the values of a record in order; false when they run out.
class Values {
 public:
  // Holds the record by reference, so the record must live as long as this object.
  explicit Values(const Record& r) : _r(r) {}
  bool Int(int32_t& i) {
    if (_i >= _r.ints.size()) return false;
    i = _r.ints[_i++];
    return true;
  }
  bool Real(double& d) {
    if (_d >= _r.reals.size()) return false;
    d = _r.reals[_d++];
    return true;
  }
  bool Point(KROMathPoint& p) {
    double x, y, z;
    if (!Real(x) || !Real(y) || !Real(z)) return false;
    p = KROMathPoint(x, y, z);
    return true;
  }
  bool Vector(KROMathVector& v) {
    double x, y, z;
    if (!Real(x) || !Real(y) || !Real(z)) return false;
    v = KROMathVector(x, y, z);
    return true;
  }
  // Every value taken.
  bool Done() const { return _i == _r.ints.size() && _d == _r.reals.size(); }
  // What remains, not the total: callers bound a stored count with these before sizing a vector,
  // so a damaged count cannot ask for more memory than the record could fill.
  size_t IntsLeft() const { return _r.ints.size() - _i; }
  size_t RealsLeft() const { return _r.reals.size() - _d; }

 private:
  const Record& _r;
  size_t _i = 0, _d = 0;
};

// A knot vector of count distinct knots from the values; false when they
// are missing or not sound (counts out of range).
bool Knots(Values& in, int32_t degree, int32_t count, const std::vector<int32_t>& mults, KROKnotVector& out) {
  // Multiplicities must already have been taken by TakeInts with the same count. A count below 2
  // is refused before the cast, which would turn a negative one into a huge size.
  if (degree < 1 || degree > kMaxDegree || count < 2 || static_cast<size_t>(count) > in.RealsLeft()) return false;
  std::vector<double> knots(static_cast<size_t>(count));
  for (double& k : knots)
    if (!in.Real(k)) return false;
  for (int32_t m : mults)
    if (m < 1 || m > degree + 1) return false;
  out = KROKnotVector(degree, 0, knots, std::vector<int>(mults.begin(), mults.end()));
  return true;
}

bool TakeInts(Values& in, int32_t count, std::vector<int32_t>& out) {
  // A count of zero is accepted and gives an empty list; the callers set their own minimum where
  // one is needed.
  if (count < 0 || static_cast<size_t>(count) > in.IntsLeft()) return false;
  out.resize(static_cast<size_t>(count));
  for (int32_t& i : out)
    if (!in.Int(i)) return false;
  return true;
}

bool SetCurveLimits(Values& in, KROCurve* c) {
  double lo, hi;
  // The curve already exists in the factory at this point. When the limits are missing, Make
  // returns null and the decoder ends without committing its transaction.
  if (!in.Real(lo) || !in.Real(hi)) return false;
  c->SetLimits(KROCrvLimits(lo, hi));
  return true;
}
bool SetSurfaceLimits(Values& in, KROSurface* s) {
  double u0, u1, v0, v1;
  if (!in.Real(u0) || !in.Real(u1) || !in.Real(v0) || !in.Real(v1)) return false;
  s->SetLimits(KROSurLimits(u0, u1, v0, v1, s));
  return true;
}

// The frame of the saved origin and directions (unit and orthogonal when
// saved; normalised again, their last bits may change).
KROMathAxis Frame(const KROMathPoint& o, const KROMathVector& a, const KROMathVector& b) {
  const KROMathPlane plane(o, a, b);
  return KROMathAxis(o, plane.GetFirstDirection(), plane.GetSecondDirection(), plane.GetNormal());
}

// The object of a record made in factory; null when the record is not
// sound. The factory's own checks raise.
KROGeometry* Make(const Record& r, KROGeoFactory* f, const std::vector<KROGeometry*>& before) {
  // Each case takes its values in the order Describe wrote them, often inside one condition whose
  // left-to-right evaluation is the reading order. Rearranging such a condition changes what each
  // variable receives.
  Values in(r);
  // A pcurve's surface: an object made before it.
  const auto surface = [&](KROSurface*& s) {
    int32_t at = -1;
    if (!in.Int(at) || at < 0 || static_cast<size_t>(at) >= before.size()) return false;
    // The position counts records, and the decoder keeps one object per record, so it indexes the
    // list directly. Pointing forward, at itself or at something that is not a surface makes the
    // record unsound.
    s = dynamic_cast<KROSurface*>(before[static_cast<size_t>(at)]);
    return s != nullptr;
  };
  KROGeometry* made = nullptr;
  switch (r.kind) {
    case kPoint: {
      KROMathPoint p;
      if (!in.Point(p)) return nullptr;
      made = f->CreateCartesianPoint(p);
      break;
    }
    case kLine: {
      KROMathPoint o;
      KROMathVector d;
      double lo, hi;
      if (!in.Point(o) || !in.Vector(d) || !in.Real(lo) || !in.Real(hi)) return nullptr;
      const KROCrvLimits limits(lo, hi);
      made = f->CreateLine(o, d, &limits);
      break;
    }
    case kCircle:
    case kEllipse: {
      KROMathPoint o;
      KROMathVector a, b;
      double major = 0, minor = 0;
      if (!in.Point(o) || !in.Vector(a) || !in.Vector(b) || !in.Real(major)) return nullptr;
      if (r.kind == kEllipse && !in.Real(minor)) return nullptr;
      double lo, hi;
      // Written as a negation so that a NaN radius fails too; the radius is a divisor just below.
      if (!in.Real(lo) || !in.Real(hi) || !(major > 0)) return nullptr;
      // An ellipse keeps the larger semi-axis as its major one and saves
      // its limits in that one's units: angles that collapse there would
      // not read back.
      const double kept = std::max(major, minor);
      if (r.kind == kEllipse && !(hi / kept > lo / kept)) return nullptr;
      // Saved limits are angles times the radius, while the factory takes angles. A circle of
      // radius 2 saved with limits 0 and 4 is created from angle 0 to angle 2.
      KROCurve* c = r.kind == kCircle
                        ? static_cast<KROCurve*>(f->CreateCircle(Frame(o, a, b), major, lo / major, hi / major))
                        : static_cast<KROCurve*>(
                              f->CreateEllipse(major, minor, KROMathPlane(o, a, b), lo / major, hi / major));
      // The limits exactly as saved.
      c->SetLimits(KROCrvLimits(lo, hi));
      made = c;
      break;
    }
    case kNurbsCurve: {
      int32_t degree = 0, count = 0, rational = 0;
      std::vector<int32_t> mults;
      KROKnotVector knots;
      if (!in.Int(degree) || !in.Int(count) || !in.Int(rational) || !TakeInts(in, count, mults) ||
          !Knots(in, degree, count, mults, knots))
        return nullptr;
      const int n = knots.GetNbControlPoints();
      // Dividing what is left by 3 instead of multiplying n by 3 avoids overflow. The knots are
      // already taken, so what is left covers poles, weights and limits.
      if (n < 2 || static_cast<size_t>(n) > in.RealsLeft() / 3) return nullptr;
      std::vector<KROMathPoint> poles(static_cast<size_t>(n));
      for (KROMathPoint& p : poles)
        if (!in.Point(p)) return nullptr;
      std::vector<double> weights;
      if (rational) {
        weights.resize(static_cast<size_t>(n));
        for (double& w : weights)
          if (!in.Real(w)) return nullptr;
      }
      // A null weight list stands for a polynomial curve; otherwise there is one weight for each
      // pole.
      KRONurbsCurve* c = f->CreateNurbsCurve(knots, poles, rational ? &weights : nullptr);
      if (!SetCurveLimits(in, c)) return nullptr;
      made = c;
      break;
    }
    case kPlane: {
      KROMathPoint o;
      KROMathVector a, b;
      if (!in.Point(o) || !in.Vector(a) || !in.Vector(b)) return nullptr;
      KROPlane* p = f->CreatePlane(o, a, b);
      if (!SetSurfaceLimits(in, p)) return nullptr;
      made = p;
      break;
    }
    case kNurbsSurface: {
      int32_t du = 0, dv = 0, cu = 0, cv = 0, rational = 0;
      std::vector<int32_t> mu, mv;
      KROKnotVector ku, kv;
      // All integers of both directions are taken before the knots of either, with u ahead of v
      // each time, as Describe wrote them.
      if (!in.Int(du) || !in.Int(dv) || !in.Int(cu) || !in.Int(cv) || !in.Int(rational) || !TakeInts(in, cu, mu) ||
          !TakeInts(in, cv, mv) || !Knots(in, du, cu, mu, ku) || !Knots(in, dv, cv, mv, kv))
        return nullptr;
      const int nu = ku.GetNbControlPoints(), nv = kv.GetNbControlPoints();
      // The minimum for nv is tested first, which also keeps it from being a zero divisor. With 66
      // reals left, 66 / 3 / 5 gives 4, so a net of 4 by 5 poles passes and one of 5 by 5 does
      // not.
      if (nu < 2 || nv < 2 || static_cast<size_t>(nu) > in.RealsLeft() / 3 / static_cast<size_t>(nv))
        return nullptr;
      std::vector<KROMathPoint> poles(static_cast<size_t>(nu) * static_cast<size_t>(nv));
      for (KROMathPoint& p : poles)
        if (!in.Point(p)) return nullptr;
      std::vector<double> weights;
      if (rational) {
        weights.resize(poles.size());
        for (double& w : weights)
          if (!in.Real(w)) return nullptr;
      }
      KRONurbsSurface* s = f->CreateNurbsSurface(ku, kv, poles, rational ? &weights : nullptr);
      if (!SetSurfaceLimits(in, s)) return nullptr;
      made = s;
      break;
    }
    case kCylinder:
    case kCone:
    case kSphere:
    case kTorus: {
      // Made over the saved limits (angles from the parameters), then given
      // those limits exactly.
      KROMathPoint o;
      KROMathVector a, b;
      // The first value is the radius, or the major radius of a torus. The second is taken only
      // for a cone, as its half angle, and for a torus, as its minor radius.
      double first = 0, second = 0, u0, u1, v0, v1;
      if (!in.Point(o) || !in.Vector(a) || !in.Vector(b) || !in.Real(first)) return nullptr;
      if ((r.kind == kCone || r.kind == kTorus) && !in.Real(second)) return nullptr;
      if (!in.Real(u0) || !in.Real(u1) || !in.Real(v0) || !in.Real(v1)) return nullptr;
      // Zero or parallel directions span no frame. A zero radius passes here because a cone may
      // have one; the other three kinds test for a positive radius in their own branches.
      if (!(a.Norm() > 0) || !(b.Norm() > 0) || !((a ^ b).Norm() > 0) || !(first >= 0)) return nullptr;
      const KROMathAxis axis = Frame(o, a, b);
      KROSurface* made3 = nullptr;
      if (r.kind == kCylinder) {
        if (!(first > 0)) return nullptr;
        // Here u is saved as a length around the axis and v as a length along it, and the factory
        // wants the v range before the angles. With radius 5, u from 0 to 10 becomes angles 0 to
        // 2.
        made3 = f->CreateCylinder(axis, first, v0, v1, u0 / first, u1 / first);
      } else if (r.kind == kCone) {
        // At a radius not above the resolution there is nothing sensible to divide by, so u is
        // taken as the angle itself. The factory call is given the complement of the saved half
        // angle: 30 degrees saved is passed as 60.
        const double scale = first > f->GetResolution(0) ? first : 1.0;
        made3 = f->CreateCone(axis, first, KROPIBY2 - second, u0 / scale, u1 / scale, v0, v1);
      } else if (r.kind == kSphere) {
        if (!(first > 0)) return nullptr;
        // A pole saved as radius times a quarter turn can come back from the division a last bit
        // beyond it, so the latitudes are held within the quarter turn for the creation only.
        made3 = f->CreateSphere(axis, first, u0 / first, u1 / first, std::fmax(v0 / first, -KROPIBY2),
                                std::fmin(v1 / first, KROPIBY2));
      } else {
        if (!(first > 0) || !(second > 0)) return nullptr;
        // Each direction is divided by its own radius: with radii 10 and 2, a u of 20 and a v of 2
        // become the angles 2 and 1.
        made3 = f->CreateTorus(axis, first, u0 / first, u1 / first, second, v0 / second, v1 / second);
      }
      made3->SetLimits(KROSurLimits(u0, u1, v0, v1, made3));
      made = made3;
      break;
    }
    case kPLine:
    case kPCircle:
    case kPEllipse: {
      KROSurface* s = nullptr;
      // The meaning of a, b and c depends on the kind: a direction in a and b for a line, a radius
      // in a for a circle, and major radius, minor radius and axis angle for an ellipse. The
      // conditions below take only as many as Describe wrote, so the limits follow at the right
      // place.
      double u = 0, v = 0, a = 0, b = 0, c = 0, lo = 0, hi = 0;
      if (!surface(s) || !in.Real(u) || !in.Real(v) || !in.Real(a)) return nullptr;
      if (r.kind != kPCircle && !in.Real(b)) return nullptr;
      if (r.kind == kPEllipse && !in.Real(c)) return nullptr;
      if (!in.Real(lo) || !in.Real(hi)) return nullptr;
      const KROSurParam centre(u, v, s);
      const KROCrvLimits limits(lo, hi);
      KROCurve* p = nullptr;
      if (r.kind == kPLine) {
        p = f->CreatePLine(s, centre, KROMathVector2D(a, b), &limits);
      } else {
        if (!(a > 0)) return nullptr;
        p = r.kind == kPCircle ? static_cast<KROCurve*>(f->CreatePCircle(a, centre, lo / a, hi / a, s))
                               : static_cast<KROCurve*>(f->CreatePEllipse(a, b, c, centre, lo / a, hi / a, s));
      }
      p->SetLimits(limits);
      made = p;
      break;
    }
    case kPNurbs: {
      KROSurface* s = nullptr;
      int32_t degree = 0, count = 0, rational = 0;
      std::vector<int32_t> mults;
      KROKnotVector knots;
      if (!surface(s) || !in.Int(degree) || !in.Int(count) || !in.Int(rational) || !TakeInts(in, count, mults) ||
          !Knots(in, degree, count, mults, knots))
        return nullptr;
      const int n = knots.GetNbControlPoints();
      // Two reals for each pole here, not three, since the poles lie in the surface's parameter
      // plane.
      if (n < 2 || static_cast<size_t>(n) > in.RealsLeft() / 2) return nullptr;
      std::vector<KROMathPoint2D> poles(static_cast<size_t>(n));
      for (KROMathPoint2D& p : poles) {
        double x = 0, y = 0;
        if (!in.Real(x) || !in.Real(y)) return nullptr;
        p = KROMathPoint2D(x, y);
      }
      std::vector<double> weights;
      if (rational) {
        weights.resize(static_cast<size_t>(n));
        for (double& w : weights)
          if (!in.Real(w)) return nullptr;
      }
      KROPNurbs* p = f->CreatePNurbs(s, knots, poles, rational ? &weights : nullptr);
      if (!SetCurveLimits(in, p)) return nullptr;
      made = p;
      break;
    }
    case kCloud: {
      int32_t sets = 0;
      std::vector<int32_t> counts;
      double step = 0;
      if (!in.Int(sets) || !TakeInts(in, sets, counts) || !in.Real(step)) return nullptr;
      std::vector<KROMathSetOfPoints> all;
      for (int32_t n : counts) {
        // Checked again for each set because earlier sets have used up reals: sizes 2 and 3 need 6
        // reals, then 9 more of what remains.
        if (n < 0 || static_cast<size_t>(n) > in.RealsLeft() / 3) return nullptr;
        KROMathSetOfPoints set;
        for (int32_t k = 0; k < n; ++k) {
          KROMathPoint p;
          if (!in.Point(p)) return nullptr;
          set.AddPoint(p);
        }
        all.push_back(set);
      }
      made = f->CreateCloudOfPoints(all, step);
      break;
    }
    default:
      return nullptr;
  }
  // Leftover values mean the counts and the kind disagree, so the record is refused even though an
  // object has been made from it.
  return in.Done() ? made : nullptr;
}

}  // namespace

namespace {

// Sixteen bytes of header (mark, version, record count), then for each record three words and its
// values. A file of one point takes 16 + 12 + 24 = 52 bytes, and an empty list gives the header
// alone.
void Write(const Encoder& encoder, std::vector<unsigned char>& bytes) {
  bytes.assign(kMagic, kMagic + sizeof kMagic);
  PutWord(bytes, kVersion);
  PutWord(bytes, static_cast<uint32_t>(encoder.Records().size()));
  for (const Record& r : encoder.Records()) {
    PutWord(bytes, r.kind);
    PutWord(bytes, static_cast<uint32_t>(r.ints.size()));
    PutWord(bytes, static_cast<uint32_t>(r.reals.size()));
    for (int32_t i : r.ints) PutWord(bytes, static_cast<uint32_t>(i));
    for (double d : r.reals) PutReal(bytes, d);
  }
}

}  // namespace

// All or nothing: one refused object, null included, gives -1 and leaves bytes empty. Objects are
// numbered from 1 in the message. The file can hold more records than the list has objects,
// because of surfaces written for their curves.
int KROEncodePLXContainer(const std::vector<KROGeometry*>& objects, std::vector<unsigned char>& bytes,
                          std::string* why) {
  bytes.clear();
  Encoder encoder;
  for (size_t k = 0; k < objects.size(); ++k)
    if (!encoder.Add(objects[k])) {
      Tell(why, "object " + std::to_string(k + 1) + " is of a kind the file does not hold");
      return -1;
    }
  Write(encoder, bytes);
  return 0;
}

void KROEncodePLXContainerPartly(const std::vector<KROGeometry*>& objects, std::vector<unsigned char>& bytes,
                                 std::vector<long>& positions) {
  Encoder encoder;
  positions.assign(objects.size(), -1);
  // The position is read back from the record count because Add may have written a surface first.
  // A curve followed in the list by its own surface gives records surface, curve, surface and
  // positions 1 and 2.
  for (size_t k = 0; k < objects.size(); ++k)
    if (encoder.Add(objects[k])) positions[k] = static_cast<long>(encoder.Records().size()) - 1;
  Write(encoder, bytes);
}

int KROSavePLXContainer(const std::vector<KROGeometry*>& objects, const char* path, std::string* why) {
  std::vector<unsigned char> bytes;
  // Everything is encoded in memory first, so a refused object ends the save before the file at
  // path is touched.
  if (KROEncodePLXContainer(objects, bytes, why) != 0) return -1;
  if (!path || KROReplaceFile(path, bytes.data(), bytes.size(), 0644) != 0) {
    Tell(why, std::string("the file could not be written: ") + (path ? path : "(no path)"));
    return -1;
  }
  return 0;
}

int KRODecodePLXContainer(const unsigned char* bytes, size_t length, KROGeoFactory* factory,
                          std::vector<KROGeometry*>& made, std::string* why) {
  // Cleared at once and filled only at the very end, so a caller finds it empty after any return
  // of -1. On success it holds one object per record, surfaces written for their curves included.
  made.clear();
  if (!factory || (!bytes && length)) {
    Tell(why, "no factory or no bytes");
    return -1;
  }
  Reader in(bytes, length);
  uint32_t version = 0, count = 0;
  if (!in.Magic() || !in.Word(version) || !in.Word(count)) {
    Tell(why, "not a file of newer geometry");
    return -1;
  }
  if (version != kVersion) {
    Tell(why, "version " + std::to_string(version) + " is not read");
    return -1;
  }
  // Each object takes at least its three words.
  if (count > in.Left() / 12) {
    Tell(why, "the object count is beyond the file");
    return -1;
  }
  // Opened before the first object is made and committed only after the last one is accepted and
  // no bytes remain; every failure after this point returns without the commit.
  KROFactoryTransaction transaction(factory);
  std::vector<KROGeometry*> objects;
  std::string failure;
  KRO_TRY {
    for (uint32_t k = 0; k < count && failure.empty(); ++k) {
      Record r;
      uint32_t ints = 0, reals = 0;
      // The integer count is checked first, so the subtraction on the next line cannot wrap below
      // zero. With 100 bytes left and 5 integers, at most (100 - 20) / 8 = 10 reals are accepted.
      if (!in.Word(r.kind) || !in.Word(ints) || !in.Word(reals) || ints > in.Left() / 4 ||
          reals > (in.Left() - 4 * static_cast<size_t>(ints)) / 8) {
        failure = "object " + std::to_string(k + 1) + " runs beyond the file";
        break;
      }
      r.ints.resize(ints);
      r.reals.resize(reals);
      // The results of these reads are not tested because the sizes were checked against the
      // remaining bytes above.
      for (int32_t& i : r.ints) {
        uint32_t w = 0;
        in.Word(w);
        i = static_cast<int32_t>(w);
      }
      for (double& d : r.reals) in.Real(d);
      KROGeometry* g = Make(r, factory, objects);
      if (!g) failure = "object " + std::to_string(k + 1) + " is damaged";
      // A null may be appended here, but the failure text set just before ends the loop, and the
      // list is then dropped.
      objects.push_back(g);
    }
    if (failure.empty() && in.Left() != 0) failure = "bytes follow the last object";
  }
  // An error raised by the factory ends in the same text as a damaged record, so both leave
  // through the one exit below.
  KRO_CATCH(KROError, e) { failure = std::string("the factory refused an object: ") + e->GetMsgId(); }
  KRO_ENDTRY
  if (!failure.empty()) {
    Tell(why, failure);
    return -1;
  }
  transaction.Commit();
  made = objects;
  return 0;
}

int KROReadPLXContainer(const char* path, KROGeoFactory* factory, std::vector<KROGeometry*>& made,
                        std::string* why) {
  made.clear();
  // The stream gets an empty name when path is null, since constructing it from a null pointer is
  // not allowed; the null itself is reported just after.
  std::ifstream file(path ? path : "", std::ios::binary);
  if (!path || !file) {
    Tell(why, std::string("the file could not be opened: ") + (path ? path : "(no path)"));
    return -1;
  }
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    Tell(why, "the file could not be read");
    return -1;
  }
  // For an empty file data() may be null, which the decoder accepts with length 0 and then refuses
  // for want of the opening mark.
  return KRODecodePLXContainer(bytes.data(), bytes.size(), factory, made, why);
}
