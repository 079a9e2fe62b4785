// General sweeps along free-form centers: cubic splines in a plane and
// twisted, against the tube's volume.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROExtruder.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KRONurbsCurve.h"
#include "KROOperatorTestSupport.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepTestSupport.h"
#include "KROVertex.h"
#include "KROWire.h"

namespace {

using namespace kro_sweep_test;

// A disc swept along a free-form center: the cubic Bezier of the xy-plane
// from (0, 0, 0) through the poles (10, 0, 0), (20, 10, 0) to (30, 10, 0),
// and the twisted cubic through (0, 0, 0), (10, 0, 0), (10, 10, 0),
// (10, 10, 10). A tube of radius r about a center of length L whose
// curvature stays below 1 / r holds pi r^2 L, whatever its frame's twist;
// L is the integral of the speed, by Gauss-Legendre on halved spans.
struct FreeCenterCase {
  const char* name;
  KROMathPoint poles[4];
};

class DiscAlongAFreeCenter : public OperatorTest, public ::testing::WithParamInterface<FreeCenterCase> {};

TEST_P(DiscAlongAFreeCenter, HoldsPiRSquaredL) {
  const FreeCenterCase& c = GetParam();
  const std::vector<KROMathPoint> poles(std::begin(c.poles), std::end(c.poles));
  KROBody* center = factory->CreateBody();
  KROWire* wire = center->CreateWire();
  center->AddDomain(wire);
  KROVertex* a = kro_test::NewVertex(factory, center);
  KROVertex* b = kro_test::NewVertex(factory, center);
  KROEdge* edge = center->CreateEdge();
  KROCurve* cubic = factory->CreateNurbsCurve(KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}), poles);
  kro_test::BindEdge(edge, kro_test::MakeEdgeGeometry(factory, {cubic}), a, b);
  wire->AddCell(edge, 1);
  center->Completed(1, "cubic");
  // The speed of the cubic and its length.
  const auto speed = [&](double t) {
    const double s = 1.0 - t;
    const KROMathVector d = 3.0 * s * s * (poles[1] - poles[0]) + 6.0 * s * t * (poles[2] - poles[1]) +
                            3.0 * t * t * (poles[3] - poles[2]);
    return d.Norm();
  };
  const double gx[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
  const double gw[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                        0.2369268850561891};
  double length = 0.0;
  const int spans = 256;
  for (int k = 0; k < spans; ++k) {
    const double lo = double(k) / spans, hi = double(k + 1) / spans;
    for (int j = 0; j < 5; ++j) length += 0.5 * (hi - lo) * gw[j] * speed(0.5 * (lo + hi) + 0.5 * (hi - lo) * gx[j]);
  }
  // The disc of radius 0.5 normal to the center at its start (along x).
  const double r = 0.5;
  KROPlane* start = factory->CreatePlane(poles[0], KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROBody* profile = Disc(factory, r, start);
  KROExtruderBySweep extruder(factory);
  KROSweepDef sweep(factory, profile, center, &extruder, nullptr);
  sweep.Run();
  KROBody* result = sweep.GetResult();
  EXPECT_EQ(Defect(result), "") << c.name;
  EXPECT_EQ(Count(result, 2), 3) << c.name;
  const double volume = KROPI * r * r * length;
  EXPECT_NEAR(Volume(result), volume, volume * 1e-6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cubics, DiscAlongAFreeCenter,
    ::testing::Values(FreeCenterCase{"Planar",
                                     {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(20, 10, 0),
                                      KROMathPoint(30, 10, 0)}},
                      FreeCenterCase{"Twisted",
                                     {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0),
                                      KROMathPoint(10, 10, 10)}}),
    [](const ::testing::TestParamInfo<FreeCenterCase>& info) { return std::string(info.param.name); });

}  // namespace
