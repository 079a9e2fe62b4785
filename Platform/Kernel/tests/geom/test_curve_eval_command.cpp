// Reusable curve evaluations against the closed form of a circle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROCrvEvalCommand.h"

namespace {

std::string GeoInKey(const std::function<void()>& call) {
  std::string key;
  KRO_TRY { call(); }
  KRO_CATCH(KROGeoObInError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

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
        EXPECT_EQ(GeoInKey([&] { cmd.GetPoint(); }), "GeoObInNotValuable");
      if (flags & KROCrvEvalCommand::FirstDerivative)
        EXPECT_TRUE(Near(cmd.GetFirstDerivative(), KROMathVector(-sn, cs, 0), 1e-12));
      else
        EXPECT_EQ(GeoInKey([&] { cmd.GetFirstDerivative(); }), "GeoObInNotValuable");
      if (flags & KROCrvEvalCommand::SecondDerivative)
        EXPECT_TRUE(Near(cmd.GetSecondDerivative(), KROMathVector(-cs / 5, -sn / 5, 0), 1e-12));
      else
        EXPECT_EQ(GeoInKey([&] { cmd.GetSecondDerivative(); }), "GeoObInNotValuable");
    }
  }
}

TEST_F(GeomTest, EvalCommandRefusals) {
  KROCurve* c = f->CreateCircle(KROMathAxis(), 5.0, 0.0, 6.28318530717958647692);
  EXPECT_EQ(GeoInKey([] { KROCrvEvalCommand(0); }), "GeoObInValue");
  EXPECT_EQ(GeoInKey([] { KROCrvEvalCommand(8); }), "GeoObInValue");
  KROCrvEvalCommand cmd(3);
  EXPECT_EQ(GeoInKey([&] { cmd.GetPoint(); }), "GeoObInNotValuable");
  EXPECT_EQ(GeoInKey([&] { cmd.Run(nullptr, 0.0); }), "GeoObInNull");
  EXPECT_EQ(GeoInKey([&] { cmd.Run(c, KROCrvParam()); }), "GeoObInNotValuable");
  cmd.Run(c, 0.0);
  EXPECT_EQ(cmd.IsComputed(KROCrvEvalCommand::FirstDerivative), 1);
  cmd.SetFlags(KROCrvEvalCommand::Point);
  EXPECT_EQ(cmd.IsComputed(KROCrvEvalCommand::Point), 0);
}

}  // namespace
