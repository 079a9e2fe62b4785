// Example host: what an application calling the libraries does, end to end.
// It makes a part from a block, cuts a hole through it with a boolean, pads a
// boss from inside the block up to an inclined face (a prism whose end is an
// until limit, united with the part), measures the part's mass properties,
// writes the part to a STEP file and reads it back. Each step prints one line
// with its figure, checked against the closed form or against the step
// before, and the time it took; the host answers 1 when a figure is off or a
// step fails.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdlib.h>  // mkdtemp
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODocument.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROExchangeEngine.h"
#include "KROExchangeInterfaces.h"
#include "KROExchangeResults.h"
#include "KROGeoFactory.h"
#include "KROLateTypes.h"
#include "KROListPtr.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROStepAP203.h"
#include "KROSurParam.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTopologicalOperator.h"
#include "KROUnicodeString.h"

namespace {

// The part: a block 100 x 60 x 20, a through hole of radius 8 at (25, 30),
// a boss 20 x 20 about (70, 30) up to the plane z = 35 + (x - 70) / 4.
constexpr double kLength = 100, kWidth = 60, kHeight = 20;
constexpr double kHoleRadius = 8;
constexpr double kBossSide = 20, kBossRise = 15, kSlope = 0.25;
// Figures are compared to the closed form to this relative accuracy.
constexpr double kRelative = 1.0 / 1000000000;

using Clock = std::chrono::steady_clock;

class Steps {
 public:
  // Prints one step's line: its figure, whether it matches, its time.
  void Report(const char* what, const std::string& figure, bool ok) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - _start).count();
    std::printf("%-36s %s%s [%.1f ms]\n", what, figure.c_str(), ok ? "" : "  ** differs", ms);
    std::fflush(stdout);
    _status |= ok ? 0 : 1;
    _start = Clock::now();
  }
  void Restart() { _start = Clock::now(); }
  int Status() const { return _status; }
  void Fail() { _status = 1; }

 private:
  Clock::time_point _start = Clock::now();
  int _status = 0;
};

bool Near(double got, double want) { return std::fabs(got - want) <= kRelative * std::fabs(want); }

int CountFaces(KROBody* body) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, 2);
  return cells.Size();
}

// A valid body, or a printed reason.
bool Valid(KROBody* body) {
  KROBodyChecker checker(body);
  if (checker.Run() == 0) return true;
  std::printf("  topology check failed: %s: %s\n", checker.GetKey(), checker.GetMessage());
  return false;
}

double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  return mass->GetVolume();
}

std::string Figure(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// A square face of side `side` about `centre` on the plane through it
// spanned by u and v.
KROFace* Square(KROGeoFactory* factory, const KROMathPoint& centre, const KROMathVector& u, const KROMathVector& v,
                double side, KROBody** body) {
  KROPlane* plane = factory->CreatePlane(centre, u, v);
  const double h = side / 2;
  const KROSurParam corners[4] = {KROSurParam(-h, -h), KROSurParam(h, -h), KROSurParam(h, h), KROSurParam(-h, h)};
  KROPolygon square(factory, plane, corners, 4, nullptr);
  *body = square;
  return square.GetFace();
}

// Writes the part's body to <base>.stp through the STEP exchange.
bool WriteStep(KROBody* body, const std::string& base) {
  if (!KROStepAP203IsRegistered()) return false;  // the application protocol comes with its library
  void* made = nullptr;
  if (KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0) return false;
  KROIExchangeInterface_var out(static_cast<KROBaseUnknown*>(made));
  static_cast<KROBaseUnknown*>(made)->Release();
  if (out->InitializeAsOutput(KROUnicodeString(base.c_str())) != S_OK) return false;
  KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString("part"));
  static_cast<KROPart*>(doc)->AddBody(body);
  const HRESULT rc = KROExchangeEngine(doc, out).RunTranscription();
  doc->Release();
  ClearResults();
  return rc == S_OK;
}

}  // namespace

int main() {
  Steps steps;
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.0);
  // A folder of its own for the file, removed at the end.
  std::error_code ec;
  std::string made = (std::filesystem::temp_directory_path(ec) / "kro-example-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(made.data()) ? made : std::string();
  KRO_TRY {
    // 1. The block.
    KROBody* part = KROSolidCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(kLength, 0, 0),
                                   KROMathPoint(0, kWidth, 0), KROMathPoint(0, 0, kHeight));
    const double block = kLength * kWidth * kHeight;
    steps.Report("1. block 100 x 60 x 20", Figure("volume %.6f, %g faces", Volume(part), CountFaces(part)),
                 Valid(part) && Near(Volume(part), block) && CountFaces(part) == 6);

    // 2. A hole through it: the block less a cylinder longer than the block.
    KROBody* tool = KROSolidCylinder(factory, KROMathPoint(25, 30, -5), KROMathPoint(25, 30, kHeight + 5), kHoleRadius);
    part = KROTopologicalOperator(factory).Diff(part, tool);
    const double holed = block - KROPI * kHoleRadius * kHoleRadius * kHeight;
    steps.Report("2. hole r 8 cut through (boolean)",
                 Figure("volume %.6f, %g faces", Volume(part), CountFaces(part)), Valid(part) && Near(Volume(part), holed));

    // 3. A boss padded from inside the block up to an inclined face, united
    // with the part. Above the block's top it rises 15 on average (the face
    // is a plane and the square is centred under it).
    KROBody* profile = nullptr;
    KROBody* ceiling = nullptr;
    Square(factory, KROMathPoint(70, 30, kHeight / 2), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), kBossSide,
           &profile);
    KROFace* until = Square(factory, KROMathPoint(70, 30, kHeight + kBossRise), KROMathVector(1, 0, kSlope),
                            KROMathVector(0, 1, 0), 2 * kBossSide, &ceiling);
    KROPrism boss(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
    boss.SetLimit(End, Until, 0, 0.0, until, nullptr, Single, 0);
    boss.SetBoolean(KROBoolUnion, part);
    boss.Run();
    part = boss.GetResult();
    const double bossed = holed + kBossSide * kBossSide * kBossRise;
    const int faces = CountFaces(part);
    steps.Report("3. boss padded up to a face (sweep)", Figure("volume %.6f, %g faces", Volume(part), faces),
                 Valid(part) && Near(Volume(part), bossed));

    // 4. Its mass properties: the area in closed form too (the block's, less
    // the hole's discs and the boss's foot, plus the hole's wall, the boss's
    // four sides and its inclined top).
    std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(part));
    const double area = 2 * (kLength * kWidth + kLength * kHeight + kWidth * kHeight) -
                        2 * KROPI * kHoleRadius * kHoleRadius + 2 * KROPI * kHoleRadius * kHeight -
                        kBossSide * kBossSide + 4 * kBossSide * kBossRise +
                        kBossSide * kBossSide * std::sqrt(1 + kSlope * kSlope);
    const KROMathPoint g = mass->GetCenterOfGravity();
    steps.Report("4. mass properties",
                 Figure("volume %.6f, area %.6f, ", mass->GetVolume(), mass->GetWetArea()) +
                     Figure("centre (%.4f, %.4f, %.4f)", g.GetX(), g.GetY(), g.GetZ()),
                 Near(mass->GetVolume(), bossed) && Near(mass->GetWetArea(), area));

    // 5. The part written to a STEP file and read back into a part of its
    // own: the same volume and the same faces.
    const std::string base = (folder / "part").string();
    const bool written = !folder.empty() && WriteStep(part, base);
    std::error_code sized;
    const double bytes = written ? static_cast<double>(std::filesystem::file_size(base + ".stp", sized)) : 0.0;
    steps.Report("5. written to STEP", Figure("%g bytes", sized ? 0.0 : bytes), written && !sized && bytes > 0);
    KROExchangeEngine reader(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
    const bool read = reader.RunTranscription() == S_OK && reader.GetDoc() &&
                      static_cast<KROPart*>(reader.GetDoc())->GetBodyCount() == 1;
    KROBody* back = read ? static_cast<KROBody*>(static_cast<KROPart*>(reader.GetDoc())->GetBody(0)) : nullptr;
    ClearResults();
    steps.Report("6. read back from STEP",
                 back ? Figure("volume %.6f, %g faces", Volume(back), CountFaces(back)) : std::string("nothing read"),
                 back && Valid(back) && Near(Volume(back), Volume(part)) && CountFaces(back) == faces);
  }
  KRO_CATCH(KROError, e) {
    std::printf("error %s: %s\n", e->IsA(), e->GetMessageText().c_str());
    steps.Fail();
  }
  KRO_ENDTRY
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  PLXCloseRootContainer(factory);
  return steps.Status();
}
