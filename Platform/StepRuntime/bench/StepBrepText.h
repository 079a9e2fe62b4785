#ifndef StepBrepText_h
#define StepBrepText_h
// The text of a STEP file of B-rep solids in the form other systems write
// them (boxes, cylinders and spheres, every edge a surface curve with two
// pcurves, each pcurve in its own complex parametric context, short reals),
// for the benchmarks of the reader and of the import, and for the tests that
// import a small one.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kro_step_bench {

// Text of B-rep solids in the form other systems write: instances numbered
// from 1, reals short ("10.", "2.5", "-5.").
class BrepText {
 public:
  long Count() const { return _next - 1; }
  const std::string& Text() const { return _text; }

  void Header() {
    _text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
            "FILE_NAME('brep','2026-01-01T00:00:00',(''),(''),'','','');\n"
            "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n";
    _mm = Add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    long rad = Add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    long sr = Add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    long unc = Add("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07)," + Ref(_mm) +
                   ",'distance_accuracy_value','')");
    _ctx = Add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" + Ref(unc) +
               "))GLOBAL_UNIT_ASSIGNED_CONTEXT((" + Ref(_mm) + "," + Ref(rad) + "," + Ref(sr) +
               "))REPRESENTATION_CONTEXT('',''))");
  }
  void Footer(const std::vector<long>& solids) {
    std::string items;
    for (long s : solids) items += (items.empty() ? "" : ",") + Ref(s);
    Add("ADVANCED_BREP_SHAPE_REPRESENTATION('',(" + items + ")," + Ref(_ctx) + ")");
    _text += "ENDSEC;\nEND-ISO-10303-21;\n";
  }

  // An axis-aligned box of sides a, b, c at (x, y, z).
  long Box(double x, double y, double z, double a, double b, double c) {
    long v[8];
    for (int i = 0; i < 8; ++i) v[i] = Vertex(x + (i & 1 ? a : 0), y + (i & 2 ? b : 0), z + (i & 4 ? c : 0));
    // Faces: -z, +z, -y, +y, -x, +x, each with its plane and four corners.
    const int corners[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const double normal[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    long planes[6];
    for (int f = 0; f < 6; ++f) {
      const int k = corners[f][0];
      const double p[3] = {x + (k & 1 ? a : 0), y + (k & 2 ? b : 0), z + (k & 4 ? c : 0)};
      planes[f] = Add("PLANE(''," + Placement(p, normal[f], Perpendicular(normal[f])) + ")");
    }
    std::map<std::pair<int, int>, long> edges;
    std::vector<long> faces;
    for (int f = 0; f < 6; ++f) {
      std::string loop;
      for (int e = 0; e < 4; ++e) {
        int from = corners[f][e], to = corners[f][(e + 1) % 4];
        const bool forward = from < to;
        auto key = std::make_pair(std::min(from, to), std::max(from, to));
        auto it = edges.find(key);
        long edge;
        if (it == edges.end()) {
          int s = key.first, t = key.second;
          const double ps[3] = {x + (s & 1 ? a : 0), y + (s & 2 ? b : 0), z + (s & 4 ? c : 0)};
          const double d[3] = {double((t & 1) - (s & 1)), double(((t & 2) - (s & 2)) / 2),
                               double(((t & 4) - (s & 4)) / 4)};
          long line = Add("LINE(''," + Point(ps) + "," + Vector(d, a) + ")");
          const int other = OtherFace(corners, f, s, t);
          edge = Add("EDGE_CURVE(''," + Ref(v[s]) + "," + Ref(v[t]) + "," +
                     SurfaceCurve(line, planes[f], planes[other]) + ",.T.)");
          edges[key] = edge;
        } else {
          edge = it->second;
        }
        long oe = Add("ORIENTED_EDGE('',*,*," + Ref(edge) + (forward ? ",.T.)" : ",.F.)"));
        loop += (loop.empty() ? "" : ",") + Ref(oe);
      }
      faces.push_back(Face(loop, planes[f]));
    }
    return Solid(faces);
  }

  // A cylinder of radius r and height h standing on (x, y, z): two planes
  // and the side, bounded by two circles and a seam.
  long Cylinder(double x, double y, double z, double r, double h) {
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, ref[3] = {1, 0, 0};
    const double base[3] = {x, y, z}, top[3] = {x, y, z + h};
    const double p0[3] = {x + r, y, z}, p1[3] = {x + r, y, z + h};
    long v0 = Vertex(p0[0], p0[1], p0[2]), v1 = Vertex(p1[0], p1[1], p1[2]);
    long side = Add("CYLINDRICAL_SURFACE(''," + Placement(base, up, ref) + "," + Real(r) + ")");
    long bottom = Add("PLANE(''," + Placement(base, down, ref) + ")");
    long topPlane = Add("PLANE(''," + Placement(top, up, ref) + ")");
    long c0 = Add("CIRCLE(''," + Placement(base, up, ref) + "," + Real(r) + ")");
    long c1 = Add("CIRCLE(''," + Placement(top, up, ref) + "," + Real(r) + ")");
    long e0 = Add("EDGE_CURVE(''," + Ref(v0) + "," + Ref(v0) + "," + SurfaceCurve(c0, side, bottom) + ",.T.)");
    long e1 = Add("EDGE_CURVE(''," + Ref(v1) + "," + Ref(v1) + "," + SurfaceCurve(c1, side, topPlane) + ",.T.)");
    const double d[3] = {0, 0, 1};
    long seamLine = Add("LINE(''," + Point(p0) + "," + Vector(d, h) + ")");
    long seam = Add("EDGE_CURVE(''," + Ref(v0) + "," + Ref(v1) + "," + SurfaceCurve(seamLine, side, side, true) +
                    ",.T.)");
    std::vector<long> faces;
    faces.push_back(Face(Oriented(e0, false), bottom));
    faces.push_back(Face(Oriented(e1, true), topPlane));
    faces.push_back(Face(Oriented(e0, true) + "," + Oriented(seam, true) + "," + Oriented(e1, false) + "," +
                             Oriented(seam, false),
                         side));
    return Solid(faces);
  }

  // A sphere of radius r about (x, y, z): one face bounded by a seam from
  // pole to pole.
  long Sphere(double x, double y, double z, double r) {
    const double c[3] = {x, y, z}, up[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
    const double south[3] = {x, y, z - r}, north[3] = {x, y, z + r};
    long vs = Vertex(south[0], south[1], south[2]), vn = Vertex(north[0], north[1], north[2]);
    long surface = Add("SPHERICAL_SURFACE(''," + Placement(c, up, ref) + "," + Real(r) + ")");
    const double side[3] = {0, -1, 0};
    long arc = Add("CIRCLE(''," + Placement(c, side, ref) + "," + Real(r) + ")");
    long seam = Add("EDGE_CURVE(''," + Ref(vs) + "," + Ref(vn) + "," + SurfaceCurve(arc, surface, surface, true) +
                    ",.T.)");
    std::vector<long> faces{Face(Oriented(seam, true) + "," + Oriented(seam, false), surface)};
    return Solid(faces);
  }

 private:
  static std::string Ref(long n) { return "#" + std::to_string(n); }
  // Short reals: at most a few decimals, written like "10.", "-2.5".
  static std::string Real(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += '.';
    return s;
  }
  long Add(const std::string& record) {
    long n = _next++;
    _text += '#';
    _text += std::to_string(n);
    _text += '=';
    _text += record;
    _text += ";\n";
    return n;
  }
  std::string Point(const double* p) {
    return Ref(Add("CARTESIAN_POINT('',(" + Real(p[0]) + "," + Real(p[1]) + "," + Real(p[2]) + "))"));
  }
  std::string Direction(const double* d) {
    return Ref(Add("DIRECTION('',(" + Real(d[0]) + "," + Real(d[1]) + "," + Real(d[2]) + "))"));
  }
  std::string Vector(const double* d, double length) {
    return Ref(Add("VECTOR(''," + Direction(d) + "," + Real(length) + ")"));
  }
  std::string Placement(const double* p, const double* axis, const double* ref) {
    return Ref(Add("AXIS2_PLACEMENT_3D(''," + Point(p) + "," + Direction(axis) + "," + Direction(ref) + ")"));
  }
  static const double* Perpendicular(const double* n) {
    static const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    return n[0] != 0 ? y : x;
  }
  long Vertex(double x, double y, double z) {
    const double p[3] = {x, y, z};
    return Add("VERTEX_POINT(''," + Point(p) + ")");
  }
  // A pcurve: a line in the surface's parameters, in its own parametric context.
  std::string Pcurve(long surface, double u, double v) {
    long ctx = Add("(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()"
                   "REPRESENTATION_CONTEXT('2D SPACE',''))");
    long p = Add("CARTESIAN_POINT('',(" + Real(u) + "," + Real(v) + "))");
    long d = Add("DIRECTION('',(1.,0.))");
    long vec = Add("VECTOR(''," + Ref(d) + ",1.)");
    long line = Add("LINE(''," + Ref(p) + "," + Ref(vec) + ")");
    long rep = Add("DEFINITIONAL_REPRESENTATION('',(" + Ref(line) + ")," + Ref(ctx) + ")");
    return Ref(Add("PCURVE(''," + Ref(surface) + "," + Ref(rep) + ")"));
  }
  std::string SurfaceCurve(long curve, long s1, long s2, bool seam = false) {
    std::string p1 = Pcurve(s1, 0, 0), p2 = Pcurve(s2, seam ? 6.2832 : 1, 0);
    return Ref(Add(std::string(seam ? "SEAM_CURVE" : "SURFACE_CURVE") + "(''," + Ref(curve) + ",(" + p1 + "," + p2 +
                   "),.PCURVE_S1.)"));
  }
  std::string Oriented(long edge, bool forward) {
    return Ref(Add("ORIENTED_EDGE('',*,*," + Ref(edge) + (forward ? ",.T.)" : ",.F.)")));
  }
  long Face(const std::string& orientedEdges, long surface) {
    long loop = Add("EDGE_LOOP('',(" + orientedEdges + "))");
    long bound = Add("FACE_OUTER_BOUND(''," + Ref(loop) + ",.T.)");
    return Add("ADVANCED_FACE('',(" + Ref(bound) + ")," + Ref(surface) + ",.T.)");
  }
  long Solid(const std::vector<long>& faces) {
    std::string list;
    for (long f : faces) list += (list.empty() ? "" : ",") + Ref(f);
    long shell = Add("CLOSED_SHELL('',(" + list + "))");
    return Add("MANIFOLD_SOLID_BREP(''," + Ref(shell) + ")");
  }
  // The face other than f that holds the edge s-t of a box.
  static int OtherFace(const int (&corners)[6][4], int f, int s, int t) {
    for (int g = 0; g < 6; ++g) {
      if (g == f) continue;
      int hits = 0;
      for (int k = 0; k < 4; ++k) hits += (corners[g][k] == s || corners[g][k] == t) ? 1 : 0;
      if (hits == 2) return g;
    }
    return f;
  }

  std::string _text;
  long _next = 1;
  long _mm = 0, _ctx = 0;
};

// Boxes, cylinders and spheres in turn, placed on a grid, until the file
// holds the given number of instances.
inline std::string GenerateBrep(long instances) {
  BrepText t;
  t.Header();
  std::vector<long> solids;
  for (long b = 0; t.Count() < instances; ++b) {
    const double x = static_cast<double>(b % 100) * 20, y = static_cast<double>((b / 100) % 100) * 20,
                 z = static_cast<double>(b / 10000) * 20;
    switch (b % 3) {
      case 0: solids.push_back(t.Box(x, y, z, 10, 5 + b % 7, 2.5)); break;
      case 1: solids.push_back(t.Cylinder(x, y, z, 4 + 0.5 * (b % 5), 10)); break;
      default: solids.push_back(t.Sphere(x, y, z, 5 + 0.25 * (b % 9))); break;
    }
  }
  t.Footer(solids);
  return t.Text();
}

}  // namespace kro_step_bench

#endif
