// Timings of drafts beside the peer modeler's on the same solids (target:
// ours at most its time), each narrowing by 5 degrees about the bottom
// under the pull:
//   Draft/cylinder, Peer/cylinder   the seamed cylinder R = 5, h = 10's
//                        lateral face (the frustum, V = 655.986821);
//   Draft/box, Peer/box  B = [0,10]x[0,20]x[0,30]'s four sides (V =
//                        h(ab - (a + b)ht + 4/3 h^2 t^2) = 3913.359670);
//   Draft/turned_box, Peer/turned_box   B and its pull turned 40 degrees
//                        about x, then 25 degrees about z;
//   Draft/bi_box         alone: B = [0,10]x[0,20]x[-15,15]'s sides about
//                        the skin z = 0, pulled +z above and -z below (two
//                        frustums of h = 15, 4887.791439);
//   Draft/barrel         alone: the reflect draft of the barrel (the sphere
//                        R = 10 cut by z = -5 and z = 5, its zone seamed)
//                        under +z by 5 degrees (V = 3093.392703, the tests'
//                        closed form: a sphere segment and a frustum).
// Our solids are made and removed with the timing paused. Each row checks
// its result's volume against the closed form (relative 1e-7) once and
// reports it as a counter.
#include <benchmark/benchmark.h>

#include <BRepGProp.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODraft.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMultiDraft.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTopologicalOperator.h"

namespace {

const double kAngle = 5.0;
// The barrel's volume once reflect-drafted by kAngle (derived in the draft
// tests: the sphere's segment above the reflect circle and the frustum of
// the cone tangent along it).
const double kBarrelDrafted = 3093.392703;

double Frustum() {
  const double r = 5.0 - 10.0 * std::tan(kAngle * KROPI / 180.0);
  return KROPI * 10.0 / 3.0 * (25.0 + 5.0 * r + r * r);
}

// Times our drafts: `make` builds the solids (timing paused) and answers
// the bodies to remove afterwards, the first the drafted one; `append`
// queues the draft. The first result's volume is checked against `truth`.
void TimeOurs(benchmark::State& state, const std::function<std::vector<KROBody*>(KROGeoFactory*)>& make,
              const std::function<void(KROMultiDraft&)>& append, double truth, const char* failure) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  double volume = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<KROBody*> bodies = make(f);
    state.ResumeTiming();
    {
      KROPLXJournalList journal;
      KROMultiDraft multi(bodies[0], bodies[0], &journal);
      append(multi);
      multi.Run(1);
      state.PauseTiming();
    }
    if (volume == 0.0) {
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(bodies[0]));
      volume = mass->GetVolume();
    }
    for (KROBody* body : bodies) KROTopologicalOperator(f).RemoveBody(body);
    state.ResumeTiming();
  }
  state.counters["volume"] = volume;
  if (std::fabs(volume - truth) > 1e-7 * truth) state.SkipWithError(failure);
  PLXCloseRootContainer(f);
}

void BM_DraftCylinder(benchmark::State& state) {
  kro_test::Solid cylinder;
  std::vector<KROFace*> bottom;
  std::unique_ptr<KROMultiDraft::KRONeutralData> neutral;
  TimeOurs(
      state,
      [&](KROGeoFactory* f) {
        cylinder = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0, 0);
        bottom = {cylinder.faces[1]};
        neutral.reset(new KROMultiDraft::KRONeutralData{cylinder.body, &bottom});
        return std::vector<KROBody*>{cylinder.body};
      },
      [&](KROMultiDraft& multi) {
        multi.AppendMonoDraft({cylinder.faces[2]}, KROMathVector(0, 0, 1), kAngle, KRODraft::Neutral, nullptr,
                              neutral.get());
      },
      Frustum(), "our volume is not the frustum's");
}

void BM_PeerDraftCylinder(benchmark::State& state) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5.0, 10.0).Shape();
  TopoDS_Face lateral;
  for (TopExp_Explorer e(cylinder, TopAbs_FACE); e.More(); e.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(e.Current())).GetType() == GeomAbs_Cylinder) lateral = TopoDS::Face(e.Current());
  // The sense of the angle that narrows the cylinder along +z.
  double sense = 0.0, volume = 0.0;
  for (double s : {1.0, -1.0}) {
    BRepOffsetAPI_DraftAngle draft(cylinder);
    draft.Add(lateral, gp_Dir(0, 0, 1), s * kAngle * KROPI / 180.0, gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    draft.Build();
    if (!draft.IsDone()) continue;
    GProp_GProps props;
    BRepGProp::VolumeProperties(draft.Shape(), props);
    if (std::fabs(props.Mass() - Frustum()) <= 1e-7 * Frustum()) sense = s, volume = props.Mass();
  }
  if (sense == 0.0) {
    state.SkipWithError("the peer's draft is not the frustum");
    return;
  }
  for (auto _ : state) {
    BRepOffsetAPI_DraftAngle draft(cylinder);
    draft.Add(lateral, gp_Dir(0, 0, 1), sense * kAngle * KROPI / 180.0, gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    draft.Build();
    benchmark::DoNotOptimize(draft.Shape());
  }
  state.counters["volume"] = volume;
}

// B's frustum of height h (the sides narrowed by the angle).
double BoxFrustum(double h) {
  const double t = std::tan(kAngle * KROPI / 180.0);
  return h * (200.0 - 30.0 * h * t + 4.0 / 3.0 * h * h * t * t);
}

// The turn of the turned rows: 40 degrees about x, then 25 degrees about z.
KROMathVector Turned(const KROMathVector& v, bool turned) {
  if (!turned) return v;
  const double a = 40.0 * KROPI / 180.0, c = 25.0 * KROPI / 180.0;
  const KROMathVector r(v.GetX(), v.GetY() * std::cos(a) - v.GetZ() * std::sin(a),
                        v.GetY() * std::sin(a) + v.GetZ() * std::cos(a));
  return KROMathVector(r.GetX() * std::cos(c) - r.GetY() * std::sin(c), r.GetX() * std::sin(c) + r.GetY() * std::cos(c),
                       r.GetZ());
}

void BM_DraftBox(benchmark::State& state) {
  const bool turned = state.range(0) != 0;
  const KROMathVector x = Turned(KROMathVector(1, 0, 0), turned), y = Turned(KROMathVector(0, 1, 0), turned),
                      z = Turned(KROMathVector(0, 0, 1), turned);
  const KROMathPoint o(0, 0, 0);
  kro_test::Solid box;
  std::vector<KROFace*> bottom;
  std::unique_ptr<KROMultiDraft::KRONeutralData> neutral;
  TimeOurs(
      state,
      [&](KROGeoFactory* f) {
        box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
        bottom = {box.faces[0]};
        neutral.reset(new KROMultiDraft::KRONeutralData{box.body, &bottom});
        return std::vector<KROBody*>{box.body};
      },
      [&](KROMultiDraft& multi) {
        multi.AppendMonoDraft({box.faces[1], box.faces[2], box.faces[3], box.faces[4]}, z, kAngle, KRODraft::Neutral,
                              nullptr, neutral.get());
      },
      BoxFrustum(30.0), "our volume is not the frustum's");
}

void BM_PeerDraftBox(benchmark::State& state) {
  const bool turned = state.range(0) != 0;
  TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10.0, 20.0, 30.0).Shape();
  gp_Dir pull(0, 0, 1);
  if (turned) {
    gp_Trsf a, c;
    a.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 40.0 * KROPI / 180.0);
    c.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 25.0 * KROPI / 180.0);
    const gp_Trsf turn = c * a;
    box = BRepBuilderAPI_Transform(box, turn, true).Shape();
    pull.Transform(turn);
  }
  const gp_Pln bottom(gp_Pnt(0, 0, 0), pull);
  // The four faces whose normals are across the pull, and the sense of
  // the angle that narrows.
  std::vector<TopoDS_Face> sides;
  for (TopExp_Explorer e(box, TopAbs_FACE); e.More(); e.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(e.Current()));
    if (std::fabs(s.Plane().Axis().Direction().Dot(pull)) < 1e-9) sides.push_back(TopoDS::Face(e.Current()));
  }
  auto draft = [&](double sense) {
    BRepOffsetAPI_DraftAngle d(box);
    for (const TopoDS_Face& face : sides) d.Add(face, pull, sense * kAngle * KROPI / 180.0, bottom);
    d.Build();
    return d.IsDone() ? d.Shape() : TopoDS_Shape();
  };
  double sense = 0.0, volume = 0.0;
  for (double s : {1.0, -1.0}) {
    const TopoDS_Shape shape = draft(s);
    if (shape.IsNull()) continue;
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    if (std::fabs(props.Mass() - BoxFrustum(30.0)) <= 1e-7 * BoxFrustum(30.0)) sense = s, volume = props.Mass();
  }
  if (sense == 0.0) {
    state.SkipWithError("the peer's draft is not the frustum");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(draft(sense));
  state.counters["volume"] = volume;
}

void BM_BiDraftBox(benchmark::State& state) {
  const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const KROMathPoint m(0, 0, 0), o(0, 0, -15);
  kro_test::Solid box, plane;
  std::vector<KROFace*> element;
  std::unique_ptr<KROMultiDraft::KRONeutralData> neutral;
  KROMultiDraft::KROPartingData parting;
  TimeOurs(
      state,
      [&](KROGeoFactory* f) {
        box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
        plane = kro_test::BuildRectangleSkin(f, -40.0, -40.0, 50.0, 50.0, m, x, y);
        element = {plane.faces[0]};
        neutral.reset(new KROMultiDraft::KRONeutralData{plane.body, &element});
        parting.body = plane.body;
        parting.faces = &element;
        parting.side = 1;
        return std::vector<KROBody*>{box.body, plane.body};
      },
      [&](KROMultiDraft& multi) {
        const KROMultiDraft::KRONeutralData* both[2] = {neutral.get(), neutral.get()};
        const KROMathVector pulls[2] = {z, z * -1.0};
        const double angles[2] = {kAngle, kAngle};
        const KRODraft::KRODraftType types[2] = {KRODraft::Neutral, KRODraft::Neutral};
        multi.AppendBiDraft({box.faces[1], box.faces[2], box.faces[3], box.faces[4]}, pulls, angles, types, &parting,
                            both);
      },
      2.0 * BoxFrustum(15.0), "our volume is not the two frustums'");
}

void BM_ReflectDraftBarrel(benchmark::State& state) {
  kro_test::Solid barrel;
  TimeOurs(
      state,
      [&](KROGeoFactory* f) {
        barrel = kro_test::BuildBarrel(f, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 10.0, 5.0, 0);
        return std::vector<KROBody*>{barrel.body};
      },
      [&](KROMultiDraft& multi) {
        multi.AppendMonoDraft({barrel.faces[2]}, KROMathVector(0, 0, 1), kAngle, KRODraft::Reflect, nullptr, nullptr);
      },
      kBarrelDrafted, "our volume is not the drafted barrel's");
}

}  // namespace

BENCHMARK(BM_DraftCylinder)->Name("Draft/cylinder")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDraftCylinder)->Name("Peer/cylinder")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftBox)->Name("Draft/box")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDraftBox)->Name("Peer/box")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftBox)->Name("Draft/turned_box")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDraftBox)->Name("Peer/turned_box")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BiDraftBox)->Name("Draft/bi_box")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectDraftBarrel)->Name("Draft/barrel")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
