// libFuzzer target over the migration front end, on the inputs of the
// model reader's target (Platform/Legacy/fuzz, the same corpus): the first
// byte chooses the way in (odd, a member file read by gimread; even, a list
// of records, each a 4-byte little-endian length and its bytes, read by
// gimreadRecords). Up to 64 elements of a model, bodies and their parts
// first, are read into the intermediate model by the front end, under a
// driver that walks what was read (bodies, volumes, shells, faces, loops,
// edges, wires) and asks every
// curve, pcurve and surface for its newer geometry once, every error
// caught. Then the first bodies, volumes, skins and faces of those read
// (kMigrated of them) are migrated for real, through the rebuild's own
// driver, every error caught, into a factory closed after. Nothing may
// crash; neither pass may change the model's elements (the translation's
// own erased copies aside), the model must still write and read back, and
// every work area and structure must be released.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROM2PyxEngineZim.h"
#include "KROMMMEngine.h"
#include "KROMMMObject.h"
#include "NOVRAModel.h"

namespace {

// The elements read per model: enough for every kind, few enough that each
// input's work stays bounded.
constexpr int32_t kRead = 64;

// The elements migrated for real per model: a few bodies, each rebuilt
// whole, so that each input's work stays bounded.
constexpr int32_t kMigrated = 8;

// What the walk of one transfer has met: each object is walked once.
std::set<const KROMMMObject*> gMet;

template <class F>
void Caught(F f) {
  try {
    f();
  } catch (const KROErrorThrow&) {
  }
}

void WalkCurve(KROMMMObject* object) {
  if (!object || !gMet.insert(object).second) return;
  Caught([&] {
    KROListPtrKROCurve curves;
    int16_t orientation = 0;
    static_cast<KROMMMCurve*>(object)->MakeC2(curves, orientation);
  });
}

void WalkShell(KROMMMObject* object) {
  if (!object || !gMet.insert(object).second) return;
  KROMMMObjects faces;
  static_cast<KROMMMShell*>(object)->GetFaces(faces);
  for (int f = 1; f <= faces.Size(); ++f) {
    auto* face = static_cast<KROMMMFace*>(faces[f]);
    if (!face || !gMet.insert(face).second) continue;
    KROMMMSurface* surface = face->GetSurface();
    if (surface && gMet.insert(surface).second) {
      Caught([&] {
        KROListPtrKROSurface patches;
        int nu = 0, nv = 0;
        int16_t orientation = 0;
        surface->MakeC2(patches, nu, nv, orientation);
      });
    }
    KROMMMObjects loops;
    face->GetLoops(loops);
    for (int l = 1; l <= loops.Size(); ++l) {
      KROMMMObjects edges;
      static_cast<KROMMMLoop*>(loops[l])->GetEdges(edges);
      for (int e = 1; e <= edges.Size(); ++e) {
        auto* edge = static_cast<KROMMMEdge*>(edges[e]);
        if (!edge || !gMet.insert(edge).second) continue;
        KROMMMObjects pcurves;
        edge->GetPCurves(pcurves);
        for (int p = 1; p <= pcurves.Size(); ++p) {
          auto* pcurve = static_cast<KROMMMPCurve*>(pcurves[p]);
          if (!pcurve || !gMet.insert(pcurve).second) continue;
          Caught([&] {
            KROListPtrKROPCurve newer;
            int orientation = 0;
            pcurve->MakeC2(newer, orientation);
          });
        }
      }
    }
  }
}

void WalkWire(KROMMMObject* object) {
  if (!object || !gMet.insert(object).second) return;
  KROMMMObjects curves;
  static_cast<KROMMMWire*>(object)->GetCurves(curves);
  for (int c = 1; c <= curves.Size(); ++c) WalkCurve(curves[c]);
}

// Walks the intermediate tree; makes no body.
KROBody* Walk(KROMMMEngine&, KROMMMObject& object) {
  KROMMMObjects shells, wires;
  switch (object.GetType()) {
    case KROMMMBodyType:
      static_cast<KROMMMBody&>(object).GetShells(shells);
      static_cast<KROMMMBody&>(object).GetWires(wires);
      break;
    case KROMMMVolumeType:
      static_cast<KROMMMVolume&>(object).GetShells(shells);
      break;
    case KROMMMShellType:
      shells.Append(&object);
      break;
    case KROMMMFaceType: {
      KROMMMShell shell(nullptr, 0);
      shell.AddFace(static_cast<KROMMMFace*>(&object), 1);
      WalkShell(&shell);
      gMet.erase(&shell);
      return nullptr;
    }
    case KROMMMWireType:
      wires.Append(&object);
      break;
    case KROMMMCurveType:
      WalkCurve(&object);
      return nullptr;
    default:
      return nullptr;
  }
  for (int i = 1; i <= shells.Size(); ++i) WalkShell(shells[i]);
  for (int i = 1; i <= wires.Size(); ++i) WalkWire(wires[i]);
  return nullptr;
}

// What the front end must leave alone: each element's kind, state, record
// and links. (The geometry translation may add elements of its own, copies
// it erases again: they are not compared.)
struct Kept {
  int32_t type, subtype;
  bool erased;
  std::vector<double> record;
  std::vector<int32_t> links;
  bool operator==(const Kept& o) const {
    return type == o.type && subtype == o.subtype && erased == o.erased && record == o.record && links == o.links;
  }
};

std::vector<Kept> Elements(NOVRAModel* model, size_t count) {
  std::vector<Kept> out;
  const auto& elements = model->Store().elements;
  for (size_t i = 0; i < count && i < elements.size(); ++i) {
    const auto& e = elements[i];
    out.push_back({e.type, e.subtype, e.erased, e.record, e.links});
  }
  return out;
}

// The model writes and reads back.
void CheckModel(NOVRAModel* model) {
  std::vector<std::vector<unsigned char>> records;
  int32_t error = 0;
  if (gimwriteRecords(model, records, error) != 0) abort();
  NOVRAModel* again = nullptr;
  if (gimreadRecords(records, again, error) != 0 || !again) abort();
  NOVRAModel::Close(again);
}

// The elements read: the bodies, volumes, skins, faces and solid records
// first, then the others, at most `most`; only the first kind when
// bodiesOnly.
std::vector<int32_t> Chosen(NOVRAModel* model, int32_t most = kRead, bool bodiesOnly = false) {
  std::vector<int32_t> first, then;
  for (const auto& e : model->Store().elements) {
    if (e.erased) continue;
    const int32_t type = e.type == KROLegacyTypeInSubtype ? e.subtype : e.type;
    const bool body = type == KROLegacySolidRoot || type == KROLegacySolidPart || type == KROLegacySolid ||
                      type == KROLegacyVolume || type == KROLegacySkin || type == KROLegacyFace;
    (body ? first : then).push_back(e.number);
  }
  if (!bodiesOnly) first.insert(first.end(), then.begin(), then.end());
  if (first.size() > static_cast<size_t>(most)) first.resize(static_cast<size_t>(most));
  return first;
}

// The first bodies read migrated by the rebuild (the driver registered at
// load), each in an engine of its own, every error caught; the factory
// closed after with whatever was made. The older model is only read.
void Migrate(NOVRAModel* model) {
  const int32_t areas = KROLegacyWorkAreaCount();
  const size_t count0 = model->Store().elements.size();
  const std::vector<Kept> before = Elements(model, count0);
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  for (int32_t n : Chosen(model, kMigrated, true)) {
    Caught([&] {
      KROM2PyxEngineZim engine(model, factory, 0.001);
      Caught([&] { engine.Transfer(n); });
      std::vector<int> failed;
      KROListPtrKROGeometry geometries;
      engine.GetUnsuccessfullJeles(failed, geometries);
      Caught([&] { engine.LeastTransferDone(); });
    });
  }
  PLXCloseRootContainer(factory);
  if (Elements(model, count0) != before) abort();
  CheckModel(model);
  if (KROLegacyWorkAreaCount() != areas || KROLegacyStructureCount() != 0) abort();
}

void ReadThroughTheFrontEnd(NOVRAModel* model) {
  const int32_t areas = KROLegacyWorkAreaCount();
  const size_t count0 = model->Store().elements.size();
  const std::vector<Kept> before = Elements(model, count0);
  const KROMMMTransferDriver former = KROMMMRegisterTransfer(&Walk);
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  for (int32_t n : Chosen(model)) {
    gMet.clear();
    Caught([&] {
      KROM2PyxEngineZim engine(model, factory, 0.001);
      Caught([&] { engine.Transfer(n); });
      std::vector<int> failed;
      KROListPtrKROGeometry geometries;
      engine.GetUnsuccessfullJeles(failed, geometries);
    });
  }
  gMet.clear();
  PLXCloseRootContainer(factory);
  KROMMMRegisterTransfer(former);
  if (Elements(model, count0) != before) abort();
  CheckModel(model);
  if (KROLegacyWorkAreaCount() != areas || KROLegacyStructureCount() != 0) abort();
}

// A private directory of its own for one input, removed with its file once
// read.
std::string MakeDirectory() {
  std::string pattern = (getenv("TMPDIR") ? std::string(getenv("TMPDIR")) : std::string("/tmp")) +
                        "/kro_front_end_fuzz_XXXXXX";
  if (!mkdtemp(&pattern[0])) abort();
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  NOVRAModel* model = nullptr;
  int32_t error = 0;
  if (data[0] & 1) {
    const std::string directory = MakeDirectory();
    const std::string path = directory + "/F.model";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(data + 1, 1, size - 1, f);
      std::fclose(f);
      gimread(path.c_str(), model, error);
      unlink(path.c_str());
    }
    rmdir(directory.c_str());
    if (!f) return 0;
  } else {
    std::vector<std::vector<unsigned char>> records;
    size_t at = 1;
    while (at + 4 <= size) {
      const uint32_t length = static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
                              (static_cast<uint32_t>(data[at + 2]) << 16) |
                              (static_cast<uint32_t>(data[at + 3]) << 24);
      at += 4;
      if (length > size - at) break;
      records.emplace_back(data + at, data + at + length);
      at += length;
    }
    gimreadRecords(records, model, error);
  }
  if ((model == nullptr) != (error != 0)) abort();
  if (model) {
    ReadThroughTheFrontEnd(model);
    Migrate(model);
    NOVRAModel::Close(model);
  }
  return 0;
}
