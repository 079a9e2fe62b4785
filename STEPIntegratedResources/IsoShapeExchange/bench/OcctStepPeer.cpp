// The peer reader of the exchange tests: a STEP file read by OCCT's STEP
// reader, the shape's solids listed with their volumes, one line each
//   solid <volume>
// after a first line "solids <count>"; exit status 0 when the file reads.
//   OcctStepPeer <file.stp>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdio>
#include <vector>

namespace {
constexpr double kRelativeError = 1.0e-13;
}  // namespace

// Under the leak sanitizer: what OCCT's toolkits keep to the end of the
// process is theirs, not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libTK\n"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: OcctStepPeer <file.stp>\n");
    return 2;
  }
  STEPControl_Reader reader;
  if (reader.ReadFile(argv[1]) != IFSelect_RetDone) return 1;
  reader.TransferRoots();
  const TopoDS_Shape shape = reader.OneShape();
  std::vector<double> volumes;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) {
    // Integrated adaptively to a relative error far below the tests'.
    GProp_GProps props;
    BRepGProp::VolumeProperties(e.Current(), props, kRelativeError);
    volumes.push_back(props.Mass());
  }
  std::printf("solids %zu\n", volumes.size());
  for (double v : volumes) std::printf("solid %.12f\n", v);
  return 0;
}
