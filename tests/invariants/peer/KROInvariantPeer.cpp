// The peer modeler's STEP reader: the file's roots transferred into one
// shape, measured with the peer's own global properties and maps of
// sub-shapes. The reader runs in a child process that hands its measures
// back through a pipe and ends without the exit handlers: the reader's
// one-time registrations, never released, stay out of the harness's leak
// check, and a crash of the peer fails the row instead of the program.
#include "KROInvariantPeer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>

namespace kro_invariants {

bool PeerReaderBuilt() { return true; }

namespace {

// The precision the peer reads at. Left to itself it heals at the
// uncertainty the file declares (0.001): it fits a pcurve within that of its
// curve, so a curve bowing less than that from its chord in a face's
// parameters becomes near a line there, and a thin face gains or loses area
// by the bow (a sliver of a cylinder under an arc of an ellipse: 1.6e-4 in a
// volume of 14.7). At a fine precision it keeps the file's curves, and widens a
// tolerance only where the file needs it.
constexpr double kPeerPrecision = 1e-7;

PeerShape ReadInThisProcess(const std::string& path) {
  PeerShape out;
  try {
    STEPControl_Reader reader;
    // Set once the reader has registered its parameters.
    Interface_Static::SetIVal("read.precision.mode", 1);
    Interface_Static::SetRVal("read.precision.val", kPeerPrecision);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
      out.error = "the peer does not read the file";
      return out;
    }
    if (reader.TransferRoots() <= 0) {
      out.error = "the peer transfers no root";
      return out;
    }
    const TopoDS_Shape shape = reader.OneShape();
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume);
    BRepGProp::SurfaceProperties(shape, area);
    out.volume = volume.Mass();
    out.area = area.Mass();
    TopTools_IndexedMapOfShape solids, faces, edges, vertices;
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    out.solids = solids.Extent();
    out.faces = faces.Extent();
    // Edges the peer's healing adds at poles and apexes bound no length:
    // they are left out of the count.
    for (int i = 1; i <= edges.Extent(); ++i)
      if (!BRep_Tool::Degenerated(TopoDS::Edge(edges(i)))) ++out.edges;
    for (int i = 1; i <= vertices.Extent(); ++i) {
      const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
      out.vertices.emplace_back(p.X(), p.Y(), p.Z());
    }
    out.read = true;
  } catch (const Standard_Failure& e) {
    out.error = std::string("the peer raised ") + e.GetMessageString();
  }
  return out;
}

// The measures as text: one value per line, the vertices last.
std::string Serialize(const PeerShape& s) {
  std::string error = s.error;
  for (char& c : error)
    if (c == '\n') c = ' ';
  std::string t = std::to_string(s.read) + "\n" + error + "\n";
  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), "%.17g\n%.17g\n%d %d %d\n", s.volume, s.area, s.solids, s.faces, s.edges);
  t += buffer;
  for (const KROMathPoint& p : s.vertices) {
    std::snprintf(buffer, sizeof(buffer), "%.17g %.17g %.17g\n", p.GetX(), p.GetY(), p.GetZ());
    t += buffer;
  }
  return t;
}

PeerShape Deserialize(const std::string& t) {
  PeerShape s;
  std::istringstream in(t);
  std::string line;
  if (!std::getline(in, line)) {
    s.error = "the peer's process answers nothing";
    return s;
  }
  s.read = line == "1";
  std::getline(in, s.error);
  in >> s.volume >> s.area >> s.solids >> s.faces >> s.edges;
  double x, y, z;
  while (in >> x >> y >> z) s.vertices.emplace_back(x, y, z);
  return s;
}

}  // namespace

PeerShape PeerReadStep(const std::string& path) {
  int ends[2];
  if (pipe(ends) != 0) return ReadInThisProcess(path);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return ReadInThisProcess(path);
  }
  if (child == 0) {
    close(ends[0]);
    const std::string text = Serialize(ReadInThisProcess(path));
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = write(ends[1], text.data() + written, text.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    close(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(ends[0], buffer, sizeof(buffer));
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    PeerShape s;
    s.error = "the peer's process ended abnormally";
    return s;
  }
  return Deserialize(text);
}

}  // namespace kro_invariants
