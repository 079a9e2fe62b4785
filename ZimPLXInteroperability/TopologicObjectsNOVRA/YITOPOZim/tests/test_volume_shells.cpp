// The older volume as the newer volume shows it, on the kept cylinder C:
// its shells and their orientations (minus the orientation times the
// normal at the centre points out of the matter), its box, the error path.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROLegacyGeom.h"
#include "KROKernelErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROZimTopErrors.h"
#include "KROZimTopGeometry.h"
#include "NOVRAModel.h"

namespace {

// The number and first message parameter of the topology error raised by f.
template <class F>
std::string RaisedParameter(F&& f) {
  std::string parameter = "nothing raised";
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObIntError, e) {
    EXPECT_EQ(e->GetNumber(), 10);
    EXPECT_STREQ(e->GetMsgId(), "TopObIntSubd");
    EXPECT_STREQ(e->GetCatalogName(), "BrepKernel");
    EXPECT_EQ(e->GetNLSParameterCount(), 1);
    parameter = e->GetNLSParameter(1) ? e->GetNLSParameter(1) : "";
  }
  KRO_ENDTRY
  return parameter;
}

class ZimVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    int32_t err = 0;
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath("C").c_str(), model, err), 0);
    // The model's one volume.
    for (int32_t e = 1; e < 1000; ++e) {
      int32_t type = 0, subtype = 0;
      if (model->EntityFromJele(e) && lectyp(e, type, subtype) == 0 && type == KROLegacyVolume) volume = e;
    }
    ASSERT_NE(volume, 0);
  }
  void TearDown() override {
    if (model) NOVRAModel::Close(model);
  }
  NOVRAModel* model = nullptr;
  int32_t volume = 0;
};

TEST_F(ZimVolume, OneOuterShellWhoseFacesFaceOutwards) {
  KROZimVolumeShells view(model->GetNumber(), volume);
  // Shell 1 is given without asking the count first.
  const KROZimShellFaces& shell = view.GetDomain(1);
  EXPECT_EQ(view.GetDimension(), 3);
  EXPECT_EQ(view.GetNbDomains(), 1);
  EXPECT_EQ(view.GetNbInternalDomains(), 0);
  EXPECT_EQ(shell.location, 1);
  ASSERT_EQ(shell.faces.size(), 3u);
  // Bottom disc, top disc, lateral face: the outward axis is -z, +z and
  // radial; minus the orientation times the surface's normal (the planes'
  // +z, the cylinder's outward radial) gives it.
  EXPECT_EQ(shell.orientations[0], 1);
  EXPECT_EQ(shell.orientations[1], -1);
  EXPECT_EQ(shell.orientations[2], -1);
  for (int32_t index : {0, 2}) {
    const std::string raised = RaisedParameter([&] { view.GetDomain(index); });
    EXPECT_EQ(raised, "9508") << index;
  }
}

TEST_F(ZimVolume, BoxAskedOnceAndKept) {
  KROZimVolumeShells view(model->GetNumber(), volume);
  double first[6], second[6];
  view.GetBoundingBox().GetExtremities(first);
  const double expected[6] = {-5, 5, -5, 5, 0, 10};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(first[i], expected[i], 1e-9) << i;
  // Moved afterwards, the element keeps its first box in the view.
  const double move[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  int32_t a = 0, b = 0, c = 0, err = 0;
  ASSERT_EQ(ytelfx(volume, move, 0, 0, a, b, c, err), 0);
  view.GetBoundingBox().GetExtremities(second);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(ZimVolume, FailuresRaiseTheirNumbersAndLeaveNoShell) {
  EXPECT_EQ(RaisedParameter([] { KROZimRaiseTopologyError(KROZimErrCellIndex); }), "9511");
  // Not a volume: gsrvol's error word, unchanged; no shell is kept.
  KROZimVolumeShells notVolume(model->GetNumber(), volume - 1);
  EXPECT_EQ(RaisedParameter([&] { notVolume.GetNbDomains(); }), std::to_string(KROLegacyErrWrongType));
  EXPECT_EQ(RaisedParameter([&] { notVolume.GetNbDomains(); }), std::to_string(KROLegacyErrWrongType));
  KROZimVolumeShells missing(model->GetNumber() + 1000, volume);
  EXPECT_EQ(RaisedParameter([&] { missing.GetBoundingBox(); }), std::to_string(KROLegacyErrNoElement));
}

}  // namespace

namespace {

// B's lump: minus each face's orientation in its shell times its surface's
// normal (Su x Sv) at its centre is the outward axis of the box.
TEST(ZimLumpShells, BoxFacesPointOutwards) {
  NOVRAModel* model = nullptr;
  int32_t err = 0;
  ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath("B").c_str(), model, err), 0);
  int32_t lump = 0;
  for (int32_t e = 1; e < 1000; ++e) {
    int32_t type = 0, subtype = 0;
    if (model->EntityFromJele(e) && lectyp(e, type, subtype) == 0 && type == KROLegacySolidRoot && subtype == 0)
      lump = e;
  }
  ASSERT_NE(lump, 0);
  KROZimVolumeShells view(model->GetNumber(), lump);
  ASSERT_EQ(view.GetNbDomains(), 1);
  const KROZimShellFaces& shell = view.GetDomain(1);
  ASSERT_EQ(shell.faces.size(), 6u);
  const double middle[3] = {5, 10, 15};
  for (size_t i = 0; i < shell.faces.size(); ++i) {
    SCOPED_TRACE(i);
    const int32_t face = shell.faces[i];
    double centre[3] = {0, 0, 0}, values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(facpt(face, centre, err), 0);
    int32_t support = 0, kind = 0;
    ASSERT_EQ(recfon(face, support, kind), 0);
    const double params[2] = {0, 0};
    ASSERT_EQ(ypreva(support, 0, 1, params, 3, values, err), 0);
    const double* su = values + 3;
    const double* sv = values + 6;
    const double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2], su[0] * sv[1] - su[1] * sv[0]};
    // The outward axis: the centre's offset from the box's middle, along
    // the one axis where the face lies.
    for (int k = 0; k < 3; ++k) {
      const double offset = centre[k] - middle[k];
      const double outward = std::fabs(std::fabs(offset) - middle[k]) < 1.0e-9 ? (offset > 0 ? 1 : -1) : 0;
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      EXPECT_NEAR(-shell.orientations[i] * n[k] / length, outward, 1.0e-9) << k;
    }
  }
  // A face is not a volume or lump: gsrvol's word.
  KROZimVolumeShells notLump(model->GetNumber(), shell.faces[0]);
  EXPECT_EQ(RaisedParameter([&] { notLump.GetNbDomains(); }), std::to_string(KROLegacyErrWrongType));
  EXPECT_EQ(KROLegacyStructureCount(), 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
  NOVRAModel::Close(model);
}

}  // namespace

namespace {

// Moved through the view by (1, 2, 3): counts kept, every face centre moved
// by exactly that, the box asked again; a refused move changes nothing.
TEST(ZimVolumeMoves, LumpAndVolumeMovedInPlace) {
  struct Case {
    const char* file;
    int32_t type, subtype;
    double box[6];
  } cases[] = {
      {"B", KROLegacySolidRoot, 0, {1, 11, 2, 22, 3, 33}},
      {"C", KROLegacyVolume, 1, {-4, 6, -3, 7, 3, 13}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    NOVRAModel* model = nullptr;
    int32_t err = 0;
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath(k.file).c_str(), model, err), 0);
    int32_t element = 0;
    for (int32_t e = 1; e < 1000; ++e) {
      int32_t type = 0, subtype = 0;
      if (model->EntityFromJele(e) && lectyp(e, type, subtype) == 0 && type == k.type && subtype == k.subtype)
        element = e;
    }
    ASSERT_NE(element, 0);
    KROZimVolumeShells view(model->GetNumber(), element);
    const KROZimShellFaces before = view.GetDomain(1);
    std::vector<std::array<double, 3>> centres;
    for (int32_t face : before.faces) {
      std::array<double, 3> c{};
      ASSERT_EQ(facpt(face, c.data(), err), 0);
      centres.push_back(c);
    }
    view.GetBoundingBox();
    const double move[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    view.ApplyTransformation(move);
    EXPECT_EQ(view.GetNbDomains(), 1);
    const KROZimShellFaces& after = view.GetDomain(1);
    ASSERT_EQ(after.faces, before.faces);
    EXPECT_EQ(after.orientations, before.orientations);
    for (size_t i = 0; i < after.faces.size(); ++i) {
      double c[3];
      ASSERT_EQ(facpt(after.faces[i], c, err), 0);
      const double shift[3] = {1, 2, 3};
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(c[a] - centres[i][a], shift[a], 1.0e-9) << i << " " << a;
    }
    double box[6];
    view.GetBoundingBox().GetExtremities(box);
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(box[a], k.box[a], 1.0e-9) << a;
    // A matrix that is no rotation times a scale: refused, nothing moved.
    const double shear[12] = {1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(RaisedParameter([&] { view.ApplyTransformation(shear); }), std::to_string(KROLegacyErrArgument));
    double again[3];
    ASSERT_EQ(facpt(after.faces[0], again, err), 0);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(again[a] - centres[0][a], a + 1.0, 1.0e-9);
    NOVRAModel::Close(model);
  }
}

}  // namespace
