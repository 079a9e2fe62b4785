#ifndef RibbonTestSupport_h
#define RibbonTestSupport_h
// Helpers shared by the ribbon tests.
#include <functional>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROPLXOutput.h"
#include "KROSolidFixtures.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibObject.h"

namespace ribbon_test {

// B = [0,10] x [0,20] x [0,30]; faces: z = 0, y = 0, x = 0, x = 10, y = 20,
// z = 30.
inline kro_test::Solid BoxB(KROGeoFactory* f, int freeze = 1) {
  return kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                               KROMathPoint(0, 0, 30), freeze);
}

// Some of B's faces (by their index above, in the order given) as one skin.
inline kro_test::Solid SkinOfB(KROGeoFactory* f, const std::vector<int>& which) {
  kro_test::Solid skin;
  kro_test::StartSolid(f, skin);
  const std::vector<std::vector<int>> faces = kro_test::BoxFaces();
  std::vector<std::vector<int>> chosen;
  for (int i : which) chosen.push_back(faces[static_cast<size_t>(i)]);
  kro_test::AddPolyhedronShell(
      f, skin, skin.shell,
      kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0), KROMathVector(0, 20, 0),
                           KROMathVector(0, 0, 30)),
      chosen);
  skin.body->Completed(1, "RibbonSkin");
  return skin;
}

// B's faces y = 0 and x = 0 (in that order) as one skin.
inline kro_test::Solid CornerSkinB(KROGeoFactory* f) { return SkinOfB(f, {1, 2}); }

// The solid as the ribbon rolls on it: once the macro tool copied its body
// into the creation body, each cell and domain is its copy there.
inline kro_test::Solid InCreationBody(const kro_test::Solid& s, const KROTopRibMacroTool& macro) {
  kro_test::Solid c = s;
  if (macro.GetSupportImage(s.shell) == s.shell) return c;
  c.body = macro.GetCreationBody();
  c.shell = macro.GetSupportImage(s.shell);
  c.volume = macro.GetSupportImage(s.volume);
  for (KROVertex*& v : c.vertices) v = macro.GetSupportImage(v);
  for (KROEdge*& e : c.edges) e = macro.GetSupportImage(e);
  for (KROFace*& x : c.faces) x = macro.GetSupportImage(x);
  return c;
}

// The face's first loop of that location (1 outer, -1 inner), or null.
inline KROLoop* LoopAt(KROFace* face, int location) {
  for (int i = 1; i <= face->GetNbDomains(); ++i) {
    KRODomain* d = face->GetDomain(i);
    if (d && d->GetLowDimension() == 1 && d->GetLocation() == location) return static_cast<KROLoop*>(d);
  }
  return nullptr;
}

// The body's domains in order.
inline std::vector<KRODomain*> Domains(KROBody* b) {
  std::vector<KRODomain*> d;
  for (int32_t i = 1; i <= b->GetNbDomains(); ++i) d.push_back(b->GetDomain(i));
  return d;
}

// A test fixture (or parameterised fixture) with a factory of resolution
// 0.001 for each test.
template <class Base>
class WithFactory : public Base {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// The number of the error a call raises, -1 when it returns.
inline int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

// A planar section of a solid's face: the solid, the face's index, the
// section plane, and the closed section's length.
struct SectionCase {
  const char* name;
  std::function<kro_test::Solid(KROGeoFactory*)> solid;
  int face;
  KROMathPoint origin;
  KROMathVector normal;
  double length;
};

// The ribbon trace at a level for a scope.
struct Trace {
  explicit Trace(unsigned int level) : saved(KROTopRibObject::_TraceOption) { KROTopRibObject::_TraceOption = level; }
  ~Trace() { KROTopRibObject::_TraceOption = saved; }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  unsigned int saved;
};

// What a call writes on the standard output stream.
inline std::string Written(const std::function<void()>& call) {
  KROPLXOutput::_std_out.BeginCapture();
  try {
    call();
  } catch (...) {
    KROPLXOutput::_std_out.EndCapture();
    throw;
  }
  return KROPLXOutput::_std_out.EndCapture();
}

}  // namespace ribbon_test

#endif
