// Wald's bounds of the sequential test when alpha and beta differ (each
// bound takes the other error's rate where it belongs), and the verdict at
// the bounds themselves and just inside them: hand-computed.
#include <gtest/gtest.h>

#include <cmath>

#include "tournament/statistics.h"

namespace {

TEST(SprtBounds, AlphaAndBetaEachWhereTheyBelong) {
  const struct {
    double Alpha, Beta, Lower, Upper;
  } cases[] = {
      // log(beta / (1 - alpha)), log((1 - beta) / alpha)
      {0.05, 0.05, -2.9444389791664403, 2.9444389791664403},
      {0.05, 0.10, -2.2512917986064953, 2.8903717578961645},
      {0.10, 0.05, -2.8903717578961645, 2.2512917986064953},
      {0.01, 0.20, -1.5993875765805987, 4.3820266346738812},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("alpha " + std::to_string(c.Alpha) + ", beta " + std::to_string(c.Beta));
    TSprt sprt;
    sprt.Alpha = c.Alpha;
    sprt.Beta = c.Beta;
    EXPECT_NEAR(sprt.Lower(), c.Lower, 1e-12);
    EXPECT_NEAR(sprt.Upper(), c.Upper, 1e-12);
    // At a bound the test decides; just inside it, it goes on.
    EXPECT_EQ(sprt.Judge(c.Upper + 1e-9), TSprt::Stronger);
    EXPECT_EQ(sprt.Judge(sprt.Upper()), TSprt::Stronger);
    EXPECT_EQ(sprt.Judge(c.Upper - 1e-9), TSprt::Undecided);
    EXPECT_EQ(sprt.Judge(sprt.Lower()), TSprt::Weaker);
    EXPECT_EQ(sprt.Judge(c.Lower - 1e-9), TSprt::Weaker);
    EXPECT_EQ(sprt.Judge(c.Lower + 1e-9), TSprt::Undecided);
    EXPECT_EQ(sprt.Judge(0), TSprt::Undecided);
  }
}

}  // namespace
