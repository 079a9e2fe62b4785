// Timings of a draft beside the peer modeler's on the same solid: the
// seamed cylinder R = 5, h = 10 whose lateral face is narrowed by 5
// degrees about its bottom disc (the frustum, V = 655.986821):
//   Draft/cylinder       KROMultiDraft on our cylinder (made and removed
//                        with the timing paused);
//   Peer/cylinder        the peer's draft of its cylinder's lateral face
//                        about the plane of its bottom (target: ours at
//                        most its time).
// Each row checks its result's volume against the closed form (relative
// 1e-7) once and reports it as a counter.
#include <benchmark/benchmark.h>

#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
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

double Frustum() {
  const double r = 5.0 - 10.0 * std::tan(kAngle * KROPI / 180.0);
  return KROPI * 10.0 / 3.0 * (25.0 + 5.0 * r + r * r);
}

void BM_DraftCylinder(benchmark::State& state) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  double volume = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const kro_test::Solid cylinder =
        kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0, 0);
    const std::vector<KROFace*> bottom = {cylinder.faces[1]};
    state.ResumeTiming();
    {
      KROPLXJournalList journal;
      KROMultiDraft multi(cylinder.body, cylinder.body, &journal);
      KROMultiDraft::KRONeutralData neutral{cylinder.body, &bottom};
      multi.AppendMonoDraft({cylinder.faces[2]}, KROMathVector(0, 0, 1), kAngle, KRODraft::Neutral, nullptr,
                            &neutral);
      multi.Run(1);
      state.PauseTiming();
    }
    if (volume == 0.0) {
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(cylinder.body));
      volume = mass->GetVolume();
    }
    KROTopologicalOperator(f).RemoveBody(cylinder.body);
    state.ResumeTiming();
  }
  state.counters["volume"] = volume;
  if (std::fabs(volume - Frustum()) > 1e-7 * Frustum()) state.SkipWithError("our volume is not the frustum's");
  PLXCloseRootContainer(f);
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

}  // namespace

BENCHMARK(BM_DraftCylinder)->Name("Draft/cylinder")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDraftCylinder)->Name("Peer/cylinder")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
