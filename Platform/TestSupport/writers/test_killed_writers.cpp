// Every file writer of the platform killed at random moments while it
// replaces a file (a forked child, SIGKILL at a random delay spread over the
// write): the file is afterwards the old one or the new one, whole, never a
// mix of the two and never missing. Each row writes an old and a new content
// that differ; the truth is the file each writes when left alone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KROFeatureSpecs.h"
#include "KROMeshFixtures.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "KROSpecObjectExt.h"
#include "KROSurfacicRep.h"
#include "KROTestKill.h"
#include "KROTestTempDir.h"
#include "KROTie.h"
#include "KROVzmFile.h"
#include "StepDictionaryTables.h"
#include "StepFileForm.h"
#include "StepRuntimeSession.h"

namespace {

using kro_test_support::KROKillDelays;
using kro_test_support::KROKillRun;
using kro_test_support::KROKillSignal;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ------------------------------------------------------------ the contents

// A mesh of n x n squares (two triangles each) on the surface
// z = height + xy/1000: large enough that writing it takes a while.
std::unique_ptr<KRO3DBagRep> GridBag(int n, double height) {
  auto mesh = std::make_unique<KROSurfacicRep>();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) mesh->AddVertex(i, j, height + 0.001 * i * j);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = static_cast<uint32_t>(j * (n + 1) + i), b = a + 1, c = a + static_cast<uint32_t>(n) + 1;
      mesh->AddTriangle(a, b, c + 1);
      mesh->AddTriangle(a, c + 1, c);
    }
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(mesh));
  return bag;
}

// The closed box [0,s]^3 as 12 outward triangles, in a bag.
std::unique_ptr<KRO3DBagRep> BoxBag(double s) { return kro_test_support::BoxBag(0, 0, 0, s, s, s); }

void LoadAP203() { KROStepRestoreAP203(SdaiDictionaryRepo::TheOne()); }

// A model of named cartesian points.
SdaiModel* PointModel(SdaiVolatileModelRepo* repo, const char* name, int points) {
  SdaiModel* model = repo->CreateModel(name, "CONFIG_CONTROL_DESIGN");
  for (int i = 0; model && i < points; ++i) {
    SdaiAppInstance* p = model->CreateEntityInstance("CARTESIAN_POINT");
    p->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(("point " + std::to_string(i)).c_str()));
    SdaiAggrInstance* c = p->CreateAggrInstance("COORDINATES");
    for (double x : {0.5 * i, 1.0 / (i + 1), -3.25}) c->AddMember(x);
  }
  return model;
}

// A feature container of count named features.
KROIContainer_var Container(int count) {
  KROIContainer_var c = KROAdopt(KROCreateSpecContainer("KilledWriterContainer"));
  KROISpecObject_var none;
  KROISpecObject_var part = KROAdopt(CreateStartUp("PartSU", "Part", "KROISpecObject", c, "", none));
  KROAdopt(part->AddAttribute("Label", tk_string, sp_IN))->SetString("unnamed", 0);
  for (int i = 0; i < count; ++i) {
    KROISpecObject_var f = KROAdopt(part->Instanciate(("feature " + std::to_string(i)).c_str(), c, 0));
    KROAdopt(f->GetAttribute("Label"))->SetString(("label of feature " + std::to_string(i)).c_str(), 0);
  }
  return c;
}

// The old (0) and new (1) contents of each writer, made on first use (in the
// test itself, before any child is forked) and kept to the end of the process
// (never destroyed after the libraries' own statics).
SdaiModel* StepModel(int version) {
  static SdaiModel* const* models = [] {
    static int registered = SdaiDictionaryRepo::TheOne()->AddPtr(&LoadAP203, SdaiString("CONFIG_CONTROL_DESIGN"));
    (void)registered;
    SdaiVolatileModelRepo* repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("killed writers");
    return new SdaiModel* [2] { PointModel(repo, "old", 500), PointModel(repo, "new", 1500) };
  }();
  return models[version];
}

KROIContainer_var& FeatureContainer(int version) {
  static KROIContainer_var* containers = new KROIContainer_var[2]{Container(100), Container(300)};
  return containers[version];
}

const KRO3DBagRep& SceneBag(int version) {
  static auto* bags = new std::unique_ptr<KRO3DBagRep>[2]{GridBag(40, 0.0), GridBag(90, 1.0)};
  return *bags[version];
}

const KROSiIn3DMap& VoxelMap(int version) {
  static auto* boxes = new std::unique_ptr<KRO3DBagRep>[2]{BoxBag(6.0), BoxBag(9.0)};
  static auto* maps = new std::unique_ptr<KROSiIn3DMap>[2]{
      std::make_unique<KROSiIn3DMap>(boxes[0].get(), 1, 2, 3, 0.5, nullptr, nullptr, 1),
      std::make_unique<KROSiIn3DMap>(boxes[1].get(), 1, 2, 3, 0.5, nullptr, nullptr, 1)};
  return *maps[version];
}

// ------------------------------------------------------------ the writers

struct WriterCase {
  const char* name;
  const char* file;  // the target's name in the test's folder
  // Writes version 0 (old) or 1 (new) to the target.
  std::function<void(int version, const std::string& folder, const std::string& target)> write;
  // What the file holds, to compare: its bytes unless the format carries a
  // time stamp or an identifier of its own.
  std::function<std::string(const std::string& target)> digest;
};

void SaveSettings(int version, const std::string& folder) {
  setenv("KROPLT_SETTINGS_DIR", folder.c_str(), 1);
  KROSettingRepository::ResetAll();
  KROSettingRepository* repo = KROSettingRepository::GetRepository("KilledWriter");
  if (!repo) return;
  const int count = version ? 1000 : 300;
  for (int i = 0; i < count; ++i)
    repo->WriteSetting(("key " + std::to_string(i)).c_str(), ("value " + std::to_string(version * 100000 + i)).c_str());
  repo->Commit();
  repo->SaveRepository();
}

const WriterCase kWriters[] = {
    {"Settings", "KilledWriter.krosettings",
     [](int version, const std::string& folder, const std::string&) { SaveSettings(version, folder); }, Bytes},
    {"Step", "model.stp",
     [](int version, const std::string&, const std::string& target) {
       StepExchangeStructure(StepModel(version)).WriteExchangeStructure(target.c_str());
     },
     [](const std::string& target) {
       // The header's time stamp is the one part that changes between writes.
       static const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
       return std::regex_replace(Bytes(target), stamp, "<time>", std::regex_constants::format_first_only);
     }},
    {"FeatureContainer", "features.spec",
     [](int version, const std::string&, const std::string& target) {
       try {
         KROSaveSpecContainer(FeatureContainer(version), target.c_str());
       } catch (KROErrorThrow&) {
       }
     },
     Bytes},
    {"Vzm", "scene.vzm",
     [](int version, const std::string&, const std::string& target) {
       try {
         KROWriteVzmFile(SceneBag(version), target);
       } catch (KROErrorThrow&) {
       }
     },
     Bytes},
    {"VoxelMap", "cells.3dmap",
     [](int version, const std::string&, const std::string& target) {
       VoxelMap(version).SaveToFile(target.c_str());
     },
     Bytes},
};

class KilledWriter : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_FALSE(_folder.path().empty()); }
  void TearDown() override {
    KROSettingRepository::ResetAll();
    unsetenv("KROPLT_SETTINGS_DIR");
  }
  // The folder back to the old file alone (a killed writer may leave its
  // temporary beside it).
  void Restore(const std::string& oldBytes, unsigned mode) {
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(_folder.path(), ignored))
      std::filesystem::remove_all(e.path(), ignored);
    std::ofstream(_target, std::ios::binary) << oldBytes;
    chmod(_target.c_str(), mode);
  }
  kro_test_support::KROTestTempDir _folder{"kro-killed-writer"};
  std::string _target;
};

TEST_P(KilledWriter, LeavesTheOldOrTheNewFileWhole) {
  const WriterCase& w = kWriters[GetParam()];
  _target = _folder.File(w.file);
  w.write(1, _folder.path(), _target);
  const std::string newDigest = w.digest(_target);
  w.write(0, _folder.path(), _target);
  const std::string oldDigest = w.digest(_target);
  const std::string oldBytes = Bytes(_target);
  struct stat st;
  ASSERT_EQ(stat(_target.c_str(), &st), 0);
  ASSERT_NE(oldDigest, newDigest);
  ASSERT_NE(oldDigest.rfind("<", 0), 0u) << oldDigest;
  ASSERT_NE(newDigest.rfind("<", 0), 0u) << newDigest;

  auto reset = [&] { Restore(oldBytes, st.st_mode & 07777); };
  auto writer = [&](int fd) {
    KROKillSignal(fd);
    w.write(1, _folder.path(), _target);
  };
  int olds = 0, news = 0;
  auto killAfter = [&](int64_t delay) {
    reset();
    pid_t pid;
    KROKillRun(writer, delay, &pid);
    const std::string now = w.digest(_target);
    ASSERT_TRUE(now == oldDigest || now == newDigest)
        << w.name << ": " << (now.rfind("<", 0) == 0 ? now : std::to_string(now.size()) + " bytes") << ", killed after "
        << delay << " us";
    (now == newDigest ? news : olds)++;
  };
  const std::vector<int64_t> delays = KROKillDelays(writer, reset, 20);
  for (int64_t delay : delays) {
    killAfter(delay);
    if (HasFatalFailure()) return;
  }
  // On a loaded machine (or with a slow sync) every write may outlast the
  // delays measured undisturbed: later kills, each twice as late, until one
  // finds the new file whole.
  int64_t later = 2 * std::max<int64_t>(*std::max_element(delays.begin(), delays.end()), 1000);
  for (int tries = 0; news == 0 && tries < 12; ++tries, later *= 2) {
    killAfter(later);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(news, 0) << w.name;
  RecordProperty(w.name, std::to_string(olds) + " old, " + std::to_string(news) + " new");
}

INSTANTIATE_TEST_SUITE_P(Writers, KilledWriter, ::testing::Range(0, static_cast<int>(std::size(kWriters))),
                         [](const ::testing::TestParamInfo<int>& info) { return kWriters[info.param].name; });

}  // namespace
