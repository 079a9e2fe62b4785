// Timings of the older-to-newer geometry translation: the copy of a model
// of curves and surfaces at two sizes (time per element should not grow),
// the polynomial conversions against OCCT converting the same coefficients
// in the same binary, and the model's save and read back (bytes per
// second).
#include <benchmark/benchmark.h>

#include <Convert_CompPolynomialToPoles.hxx>
#include <Convert_GridPolynomialToPoles.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColStd_HArray2OfInteger.hxx>
#include <TColStd_HArray2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>
#include <vector>

#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROGeoFactory.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROZimToPyx.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCopy.h"
#include "LegacyGeometrySources.h"
#include "NOVRAModel.h"

namespace {

// Power-basis coefficients of the 10 arcs of the C2 cubic, arc after arc.
std::vector<double> CubicArcs(double shift) {
  // The ten arcs come back as 10 x 4 x 3 = 120 numbers, the count that the OCCT curve benchmark
  // hard-codes for its coefficient array.
  const KROFrFNurbsMultiForm source = TenArcSource(shift);
  std::vector<double> c;
  for (int a = 1; a <= 10; ++a) {
    const std::vector<double> arc = source.GetArcPolynomial(a);
    c.insert(c.end(), arc.begin(), arc.end());
  }
  return c;
}

// Coefficients of the 4 x 4 patches of the C2 bicubic, patch after patch,
// U inner.
std::vector<double> BicubicPatches(double shift) {
  const KROFrFNurbsBipar source = Bicubic(1, shift);
  std::vector<double> c;
  // Patches are numbered from 1 and U runs fastest, so patch (p, q) starts at ((q - 1) * 4 + p -
  // 1) * 48: patch (2, 1) at 48, patch (1, 2) at 192. The whole vector holds 768 numbers.
  for (int q = 1; q <= 4; ++q)
    for (int p = 1; p <= 4; ++p) {
      const std::vector<double> patch = source.GetPatchPolynomial(p, q);
      c.insert(c.end(), patch.begin(), patch.end());
    }
  return c;
}

// A model of curves (polynomial cubics, lines and circles in turn) and
// surfaces (polynomial bicubics).
std::vector<int> Fill(NOVRAModel* model, int curves, int surfaces) {
  std::vector<int> elements;
  int32_t e = 0, err = 0;
  for (int i = 0; i < curves; ++i) {
    // The kinds alternate by remainder, so 1000 curves give 334 cubics, 333 lines and 333 circles.
    // The index also shifts the input data, by 0.003 for the cubic at i = 3.
    if (i % 3 == 0) {
      const std::vector<double> c = CubicArcs(0.001 * i);
      KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 10, 3, c.data(), e, err);
    } else if (i % 3 == 1) {
      const double line[8] = {0, 1, 1, 2, 3, 0.01 * i, 0, 0};
      giwln(model, line, e, err);
    } else {
      const double axis[9] = {0, 1, 0, 0, 0, 1, 0, 0, 0}, centre[3] = {0.01 * i, 0, 0};
      giwcir(model, axis, centre, 5, 0, 270, e, err);
    }
    // Whichever branch ran has left its new element number in e, so the list keeps creation order:
    // curves first, then surfaces.
    elements.push_back(e);
  }
  for (int i = 0; i < surfaces; ++i) {
    const std::vector<double> c = BicubicPatches(0.001 * i);
    KROLegacyMakePolynomialSurface(model, 4, 4, 3, 3, c.data(), e, err);
    elements.push_back(e);
  }
  return elements;
}

// The argument is the curve count, and a tenth as many surfaces are added: 1000 gives 1100
// elements. The model is filled once before the loop, so building it is not timed.
void BM_CopyModel(benchmark::State& state) {
  const int curves = static_cast<int>(state.range(0));
  NOVRAModel* model = NOVRAModel::Create("bench");
  const std::vector<int> elements = Fill(model, curves, curves / 10);
  for (auto _ : state) {
    // A new factory per iteration keeps the copies of earlier rounds from piling up in one
    // container. Making it is part of the measured time.
    KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    const std::vector<KROGeometry*> results = KROZimToPyxCopy(model, elements, factory);
    benchmark::DoNotOptimize(results.data());
    // Closing the factory is kept out of the figure, which should show the cost of copying and not
    // of freeing the copies.
    state.PauseTiming();
    PLXCloseRootContainer(factory);
    state.ResumeTiming();
  }
  // Counting elements rather than copies makes the two sizes comparable: ten iterations over 1100
  // elements report 11000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(elements.size()));
  NOVRAModel::Close(model);
}
// With linear cost the second size takes about ten times as long and shows the same items per
// second; a falling rate means the time per element grows.
BENCHMARK(BM_CopyModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One 10-arc cubic: ours through the older model, then OCCT on the same
// coefficients with the same knot removal.
void BM_PolynomialCurveOurs(benchmark::State& state) {
  NOVRAModel* model = NOVRAModel::Create("bench");
  const std::vector<double> c = CubicArcs(0);
  int32_t e = 0, err = 0;
  KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 10, 3, c.data(), e, err);
  // One factory serves the whole loop and is closed after it, so neither its making nor its
  // closing is timed.
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  for (auto _ : state) {
    // Table and translator must be new in each round: Run does nothing once results exist, so
    // reusing them would time an empty call.
    KROZimToPyxHashTable table;
    KROZimToPyxBezierCurve t(model, e, factory, 0);
    t.Run(table);
    benchmark::DoNotOptimize(t.GetResults().data());
  }
  PLXCloseRootContainer(factory);
  NOVRAModel::Close(model);
}
BENCHMARK(BM_PolynomialCurveOurs)->Unit(benchmark::kMicrosecond);

void BM_PolynomialCurveOCCT(benchmark::State& state) {
  const std::vector<double> c = CubicArcs(0);
  for (auto _ : state) {
    // The arrays are filled inside the loop, so the OCCT figure includes preparing its input as
    // well as converting it.
    Handle(TColStd_HArray1OfInteger) perCurve = new TColStd_HArray1OfInteger(1, 10);
    Handle(TColStd_HArray1OfReal) coefficients = new TColStd_HArray1OfReal(1, 120);
    Handle(TColStd_HArray2OfReal) spans = new TColStd_HArray2OfReal(1, 10, 1, 2);
    Handle(TColStd_HArray1OfReal) intervals = new TColStd_HArray1OfReal(1, 11);
    for (int a = 0; a < 10; ++a) {
      perCurve->SetValue(a + 1, 4);
      // Each arc is a polynomial on its own local range 0 to 1; the intervals array below places
      // arc a on a to a + 1 of the joined curve.
      spans->SetValue(a + 1, 1, 0);
      spans->SetValue(a + 1, 2, 1);
    }
    for (int k = 0; k < 120; ++k) coefficients->SetValue(k + 1, c[static_cast<size_t>(k)]);
    for (int i = 0; i <= 10; ++i) intervals->SetValue(i + 1, i);
    // Continuity 0 asks for inner knots of multiplicity 3, which gives 10 x 3 + 1 = 31 poles
    // before any removal.
    Convert_CompPolynomialToPoles convert(10, 0, 3, 3, perCurve, coefficients, spans, intervals);
    Handle(TColStd_HArray2OfReal) p;
    Handle(TColStd_HArray1OfReal) knots;
    Handle(TColStd_HArray1OfInteger) mults;
    convert.Poles(p);
    convert.Knots(knots);
    convert.Multiplicities(mults);
    TColgp_Array1OfPnt poles(1, p->UpperRow());
    for (int i = 1; i <= p->UpperRow(); ++i) poles.SetValue(i, gp_Pnt(p->Value(i, 1), p->Value(i, 2), p->Value(i, 3)));
    Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots->Array1(), mults->Array1(), 3);
    // RemoveKnot lowers the multiplicity to 1 if the curve stays within 0.001, and otherwise
    // leaves the knot alone. The knot itself remains, so the index and the loop bound stay valid.
    // If all nine inner knots are reduced, 31 poles become 13.
    for (int i = 2; i < curve->NbKnots(); ++i) curve->RemoveKnot(i, 1, 0.001);
    benchmark::DoNotOptimize(curve.get());
  }
}
BENCHMARK(BM_PolynomialCurveOCCT)->Unit(benchmark::kMicrosecond);

// One 4 x 4 bicubic: ours, then OCCT on the same coefficients with the
// same knot removal.
void BM_PolynomialSurfaceOurs(benchmark::State& state) {
  NOVRAModel* model = NOVRAModel::Create("bench");
  const std::vector<double> c = BicubicPatches(0);
  int32_t e = 0, err = 0;
  KROLegacyMakePolynomialSurface(model, 4, 4, 3, 3, c.data(), e, err);
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  // As in the curve benchmark, the model and factory outlive the loop while the table and
  // translator do not.
  for (auto _ : state) {
    KROZimToPyxHashTable table;
    KROZimToPyxBezierSurface t(model, e, factory);
    t.Run(table);
    benchmark::DoNotOptimize(t.GetResults().data());
  }
  PLXCloseRootContainer(factory);
  NOVRAModel::Close(model);
}
BENCHMARK(BM_PolynomialSurfaceOurs)->Unit(benchmark::kMicrosecond);

void BM_PolynomialSurfaceOCCT(benchmark::State& state) {
  const std::vector<double> c = BicubicPatches(0);
  for (auto _ : state) {
    // The same reordering the surface form does: OCCT reads the V power
    // inner.
    Handle(TColStd_HArray2OfInteger) perPatch = new TColStd_HArray2OfInteger(1, 16, 1, 2);
    for (int i = 1; i <= 16; ++i) {
      perPatch->SetValue(i, 1, 4);
      perPatch->SetValue(i, 2, 4);
    }
    Handle(TColStd_HArray1OfReal) coeffs = new TColStd_HArray1OfReal(1, 16 * 48);
    // Only the two power indices swap places; patch order and coordinates stay. For patch 0, i =
    // 1, j = 0, k = 0, the value at c[3] goes to position 13 of the 1-based array.
    for (int patch = 0; patch < 16; ++patch)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 3; ++k)
            coeffs->SetValue(((patch * 4 + i) * 4 + j) * 3 + k + 1, c[static_cast<size_t>(((patch * 4 + j) * 4 + i) * 3 + k)]);
    // The same local range 0 to 1 is passed for both directions, while trueU and trueV give the
    // joined surface knots 0 to 4.
    Handle(TColStd_HArray1OfReal) unit = new TColStd_HArray1OfReal(1, 2);
    unit->SetValue(1, 0);
    unit->SetValue(2, 1);
    Handle(TColStd_HArray1OfReal) trueU = new TColStd_HArray1OfReal(1, 5), trueV = new TColStd_HArray1OfReal(1, 5);
    for (int i = 0; i <= 4; ++i) {
      trueU->SetValue(i + 1, i);
      trueV->SetValue(i + 1, i);
    }
    Convert_GridPolynomialToPoles convert(4, 4, 0, 0, 3, 3, perPatch, coeffs, unit, unit, trueU, trueV);
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(
        convert.Poles()->Array2(), convert.UKnots()->Array1(), convert.VKnots()->Array1(),
        convert.UMultiplicities()->Array1(), convert.VMultiplicities()->Array1(), 3, 3);
    // U is reduced before V, each inner knot from multiplicity 3 to 1 where the tolerance allows.
    // If all succeed, the 13 x 13 poles become 7 x 13 and then 7 x 7.
    for (int i = 2; i < s->NbUKnots(); ++i) s->RemoveUKnot(i, 1, 0.001);
    for (int i = 2; i < s->NbVKnots(); ++i) s->RemoveVKnot(i, 1, 0.001);
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_PolynomialSurfaceOCCT)->Unit(benchmark::kMicrosecond);

// The 10,000-curve model saved as member records and read back.
void BM_SaveAndRead(benchmark::State& state) {
  NOVRAModel* model = NOVRAModel::Create("bench");
  Fill(model, 10000, 1000);
  // The sum runs over all iterations because SetBytesProcessed expects a total, not the size of
  // one save.
  int64_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::vector<unsigned char>> records;
    int32_t err = 0;
    gimwriteRecords(model, records, err);
    NOVRAModel* read = nullptr;
    gimreadRecords(records, read, err);
    // A record's bytes count once per round although they are both written and read, so the rate
    // is for the full round trip.
    for (const auto& r : records) bytes += static_cast<int64_t>(r.size());
    // The model read back is closed in each round, with the timer running, so this cost is part of
    // the result.
    NOVRAModel::Close(read);
  }
  state.SetBytesProcessed(bytes);
  NOVRAModel::Close(model);
}
BENCHMARK(BM_SaveAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the benchmarks registered above, and so stands outside the unnamed
// namespace.
BENCHMARK_MAIN();
