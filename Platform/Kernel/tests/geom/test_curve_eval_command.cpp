// Reusable curve evaluations against the closed form of a circle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROCrvEvalCommand.h"
#include "KROTestRaised.h"

namespace {

// Circle r = 5 about z, t = 5 theta: P = 5 (cos, sin), P' = (-sin, cos),
// P'' = -(cos, sin) / 5. Each flag set computes exactly what it asks, the
// rest reads as not valuable, and a later Run replaces the answers.
TEST_F(GeomTest, EvalCommandComputesWhatItsFlagsAsk) {
  KROCurve* c = f->CreateCircle(KROMathAxis(), 5.0, 0.0, 6.28318530717958647692);
  for (int flags = 1; flags <= 7; ++flags) {
    KROCrvEvalCommand cmd(flags);
    for (double theta : {0.0, 1.0, 2.5}) {
      cmd.Run(c, KROCrvParam(5.0 * theta, c));
      const double cs = std::cos(theta), sn = std::sin(theta);
      if (flags & KROCrvEvalCommand::Point)
        EXPECT_TRUE(Near(cmd.GetPoint(), KROMathPoint(5 * cs, 5 * sn, 0), 1e-12));
      else
        EXPECT_EQ(kro_test_support::RaisedError([&] { cmd.GetPoint(); }), "KROGeoObInError:GeoObInNotValuable");
      if (flags & KROCrvEvalCommand::FirstDerivative)
        EXPECT_TRUE(Near(cmd.GetFirstDerivative(), KROMathVector(-sn, cs, 0), 1e-12));
      else
        EXPECT_EQ(kro_test_support::RaisedError([&] { cmd.GetFirstDerivative(); }), "KROGeoObInError:GeoObInNotValuable");
      if (flags & KROCrvEvalCommand::SecondDerivative)
        EXPECT_TRUE(Near(cmd.GetSecondDerivative(), KROMathVector(-cs / 5, -sn / 5, 0), 1e-12));
      else
        EXPECT_EQ(kro_test_support::RaisedError([&] { cmd.GetSecondDerivative(); }), "KROGeoObInError:GeoObInNotValuable");
    }
  }
}

TEST_F(GeomTest, EvalCommandRefusals) {
  KROCurve* c = f->CreateCircle(KROMathAxis(), 5.0, 0.0, 6.28318530717958647692);
  EXPECT_EQ(kro_test_support::RaisedError([] { KROCrvEvalCommand(0); }), "KROGeoObInError:GeoObInValue");
  EXPECT_EQ(kro_test_support::RaisedError([] { KROCrvEvalCommand(8); }), "KROGeoObInError:GeoObInValue");
  KROCrvEvalCommand cmd(3);
  EXPECT_EQ(kro_test_support::RaisedError([&] { cmd.GetPoint(); }), "KROGeoObInError:GeoObInNotValuable");
  EXPECT_EQ(kro_test_support::RaisedError([&] { cmd.Run(nullptr, 0.0); }), "KROGeoObInError:GeoObInNull");
  EXPECT_EQ(kro_test_support::RaisedError([&] { cmd.Run(c, KROCrvParam()); }), "KROGeoObInError:GeoObInNotValuable");
  cmd.Run(c, 0.0);
  EXPECT_EQ(cmd.IsComputed(KROCrvEvalCommand::FirstDerivative), 1);
  cmd.SetFlags(KROCrvEvalCommand::Point);
  EXPECT_EQ(cmd.IsComputed(KROCrvEvalCommand::Point), 0);
}

}  // namespace
