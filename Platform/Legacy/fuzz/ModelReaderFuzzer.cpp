// libFuzzer target over the model reader. The first byte chooses the way
// in: odd, the rest is a member file read by gimread; even, the rest is a
// list of records (a 4-byte little-endian length, then that many bytes)
// read by gimreadRecords. Nothing may crash; a model read is written back
// and must read again, then its first elements are translated into newer
// geometry (as curves, surfaces and edges), every translation error caught,
// and walked through the topology routines (links, boxes, loop turns and
// centres, loops, structures, propagations, neighbours), which must
// release every work area and structure; the bodies among them are walked
// through the newer topology views (every cell, domain and use, the edges'
// geometry on their faces, the faces' normals, the bounded cells), every
// view error caught, the views dropped after; the bodies are copied into
// another model, directly and through the component model's duplications;
// the last element is then moved and the model must still write and read
// back.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"
#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROFace.h"
#include "KROLegacyBridge.h"
#include "KROLegacyTopology.h"
#include "KROMathDirection.h"
#include "KROSurParam.h"
#include "KROZimDupliExt.h"
#include "KROZimDuplicate.h"
#include "KROZimViews.h"
#include "NOVRAModel.h"

namespace {

// A private directory of its own for one input, removed with its file once
// read, so that no run (also one ended by a signal or _Exit between inputs)
// leaves anything in TMPDIR.
std::string MakeDirectory() {
  std::string pattern = (getenv("TMPDIR") ? std::string(getenv("TMPDIR")) : std::string("/tmp")) +
                        "/kro_model_fuzz_XXXXXX";
  if (!mkdtemp(&pattern[0])) abort();
  return pattern;
}

void CheckModel(NOVRAModel* model) {
  std::vector<std::vector<unsigned char>> records;
  int32_t error = 0;
  if (gimwriteRecords(model, records, error) != 0) abort();
  NOVRAModel* again = nullptr;
  if (gimreadRecords(records, again, error) != 0 || !again) abort();
  NOVRAModel::Close(again);
}

// The elements translated per model: enough for every kind and its
// prerequisites, few enough that each input's work stays bounded.
constexpr int32_t kTranslated = 64;

void Translate(NOVRAModel* model) {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  try {
    KROGeomZimToPyx front(model, factory);
    const int32_t count = static_cast<int32_t>(model->Store().elements.size());
    for (int32_t n = 1; n <= count && n <= kTranslated; ++n) {
      int element = n, orientation = 0;
      long nu = 0, nv = 0;
      try {
        front.TransfertCurve(element, orientation);
      } catch (const KROErrorThrow&) {
      }
      try {
        front.TransfertSurface(element, nu, nv, orientation);
      } catch (const KROErrorThrow&) {
      }
      try {
        front.TransfertEdge(element, orientation, KROGeomZimToPyx::Default);
      } catch (const KROErrorThrow&) {
      }
    }
  } catch (const KROErrorThrow&) {
  }
  PLXCloseRootContainer(factory);
}

void Release(KROLegacyWorkArea& area) {
  if (area.words[0]) detes(area);
}

void WalkTopology(NOVRAModel* model) {
  int32_t error = 0;
  giuchg(model, error);
  const int32_t areas = KROLegacyWorkAreaCount();
  const int32_t count = static_cast<int32_t>(model->Store().elements.size());
  for (int32_t n = 1; n <= count && n <= kTranslated; ++n) {
    int32_t links = 0, type = 0, subtype = 0;
    if (lectp0(n, links) == 0 && links > 0) {
      std::vector<int32_t> elements(static_cast<size_t>(links));
      lectp1(n, links, elements.data());
    }
    double box[6];
    tpgbox(n, 0, box, error);
    giuuty(n, type, subtype);
    if (type == KROLegacyFace) {
      std::vector<unsigned char> bytes;
      pptfax(n, bytes, error);
      double centre[3];
      facpt(n, centre, error);
      int32_t loops = 0, other = 0;
      KROLegacyWorkArea a, b, c;
      gsfaed(model, n, loops, other, a, b, c, error);
      Release(a);
      Release(b);
      Release(c);
    }
    istini();
    int32_t structure = 0;
    if (istchx(n, 0, 0, structure, type == KROLegacyFace ? 2 : 3, error) == 0) {
      istch23(structure);
      int32_t shells = 0;
      KROLegacyWorkArea a, b, c, d;
      if (topfr2(structure, shells, a, b, c, d, error) == 0) {
        const int32_t faces = b.words[3];
        for (int32_t face = 1; face <= faces; ++face) {
          int32_t loops = 0;
          KROLegacyWorkArea loopArea;
          topfad(face, loops, loopArea, error);
          Release(loopArea);
        }
      }
      Release(a);
      Release(b);
      Release(c);
      Release(d);
    }
    if (istdel(structure) != 0 || KROLegacyStructureCount() != 0) abort();
    // Propagations and neighbours from the element's first linked face
    // (a lump, volume or skin links its faces) and that face's first edge.
    std::vector<int32_t> linked;
    if (KROLegacyLinks(n, linked) == 0 && !linked.empty()) {
      KROLegacyWorkArea faces, edges, common, values, records;
      const int32_t first = linked.front();
      ytfrvi(n, 1, &first, faces, error);
      if (itmxfa(n, &first, 1, &first, 1, common, values, error) == 0 && common.words[3] > 0) {
        const int32_t edge = lecwai(common)[0];
        ytpoed(n, 1, &edge, 1, 0, nullptr, edges, error);
        const int32_t pairs[4] = {first, 1, edge, 1};
        itmlim(n, pairs, 2, records, error);
      }
      Release(faces);
      Release(edges);
      Release(common);
      Release(values);
      Release(records);
    }
  }
  if (KROLegacyWorkAreaCount() != areas) abort();
}

void WalkCell(KROCell* cell, KROBody* body) {
  for (int32_t d = 1; d <= cell->GetNbDomains(); ++d) {
    KRODomain* domain = cell->GetDomain(d);
    for (int32_t k = 1; k <= domain->GetNbCellUses(); ++k) {
      int16_t side = 0;
      KROCell* used = domain->GetCell(k, &side);
      domain->Owns(used, &side);
      if (cell->GetDimension() == 2 && used->GetDimension() == 1) {
        try {
          used->GetGeometryOnCell(cell);
        } catch (const KROErrorThrow&) {
        }
      }
    }
  }
  if (cell->GetDimension() == 2) {
    KROMathDirection normal;
    static_cast<KROFace*>(cell)->EvalNormal(KROSurParam(0.5, 0.5), normal);
  }
  if (cell->GetDimension() < 3) {
    std::unique_ptr<KROBoundedCellsIterator> it(cell->CreateBoundedCellsIterator(body));
    while (it->Next()) {
    }
  }
}

std::vector<std::vector<unsigned char>> Records(NOVRAModel* model) {
  std::vector<std::vector<unsigned char>> records;
  int32_t error = 0;
  gimwriteRecords(model, records, error);
  return records;
}

void WalkViews(NOVRAModel* model) {
  const int32_t areas = KROLegacyWorkAreaCount();
  const auto before = Records(model);
  const int32_t count = static_cast<int32_t>(model->Store().elements.size());
  for (int32_t n = 1; n <= count && n <= kTranslated; ++n) {
    KROHandle<KROBody> body(static_cast<KROBody*>(NOVRABindInterface(n, "KROBody", model->GetNumber())), 0);
    if (!body) continue;
    try {
      KROListPtrKROCell cells;
      body->GetAllCells(cells, -1);
      for (int i = 1; i <= cells.Size(); ++i) {
        try {
          WalkCell(cells[i], body);
        } catch (const KROErrorThrow&) {
        }
      }
      KROZimBoundingBox(body);
    } catch (const KROErrorThrow&) {
    }
  }
  KROZimReleaseViews(model->GetNumber());
  // What the views add stays out of the model's records.
  if (Records(model) != before) abort();
  if (KROLegacyWorkAreaCount() != areas || KROLegacyStructureCount() != 0 || KROLegacyBracketDepth() != 0 ||
      KROLegacyBracketMisuses() != 0)
    abort();
}

// Copies each body into a new model, which must write and read back.
void CopyBodies(NOVRAModel* model) {
  NOVRAModel* copies = NOVRAModel::Create("copies");
  const int32_t count = static_cast<int32_t>(model->Store().elements.size());
  for (int32_t n = 1; n <= count && n <= kTranslated; ++n)
    KROZimDuplicateBody(model->GetNumber(), n, copies->GetNumber());
  // The same through the component model's duplications, into the copies'
  // workspace.
  KROIContainer_var into(static_cast<KROIContainer*>(
                             NOVRABindInterface(copies->GetCurrentWorkspace(), KROIContainer::ClassName(),
                                                copies->GetNumber())),
                         0);
  if (!into) abort();
  for (int32_t n = 1; n <= count && n <= kTranslated; ++n) {
    KROINewDuplicate_var dupl(static_cast<KROINewDuplicate*>(
                                  NOVRABindInterface(n, KROINewDuplicate::ClassName(), model->GetNumber())),
                              0);
    try {
      if (dupl) delete dupl->Duplicate(into, nullptr);
    } catch (const KROErrorThrow&) {
    }
  }
  into.Reset();
  CheckModel(copies);
  NOVRAModel::Close(copies);
  int32_t error = 0;
  giuchg(model, error);
}

// Moves the last element by a turn and a shift; the model must still
// write and read back.
void MoveLast(NOVRAModel* model) {
  const double turn[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3};
  int32_t a = 0, b = 0, c = 0, error = 0;
  ytelfx(static_cast<int32_t>(model->Store().elements.size()), turn, 0, 0, a, b, c, error);
  CheckModel(model);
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
    CheckModel(model);
    Translate(model);
    WalkTopology(model);
    WalkViews(model);
    CopyBodies(model);
    MoveLast(model);
    NOVRAModel::Close(model);
  }
  return 0;
}
