// File selections that turn the files a user inserts into products.
#include "KROPrdCommonFileSelection.h"

#include <algorithm>

#include "KROPrdProduct.h"

KRO_IMPLEMENT_CLASS(KROPrdCommonFileSelection, KROBaseUnknown, "ProductModel")

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The suffix of a file name, empty without one.
std::string Suffix(const std::string& name) {
  // A leading dot does not start a suffix: ".vzm" has none, while "a.b.vzm" has "vzm".
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

}  // namespace

KROPrdCommonFileSelection::KROPrdCommonFileSelection(std::vector<std::string> extensions)
    : _extensions(std::move(extensions)) {}

KROPrdCommonFileSelection::~KROPrdCommonFileSelection() = default;

// Returns the files newly accepted by this call, while _kept gathers them over several calls until
// ExtractProducts. A path already kept is skipped, and suffixes are compared with their case.
std::vector<std::string> KROPrdCommonFileSelection::KeepRecognizedFiles(const std::vector<std::string>& offered) {
  std::vector<std::string> kept;
  for (const std::string& file : offered) {
    const std::string suffix = Suffix(BaseName(file));
    if (suffix.empty() || std::find(_extensions.begin(), _extensions.end(), suffix) == _extensions.end()) continue;
    if (std::find(_kept.begin(), _kept.end(), file) != _kept.end()) continue;
    _kept.push_back(file);
    kept.push_back(file);
  }
  return kept;
}

std::vector<KROPrdProduct*> KROPrdCommonFileSelection::ExtractProducts(KROPrdProduct* father) {
  std::vector<KROPrdProduct*> made;
  if (!father) return made;
  for (const std::string& file : _kept) {
    const std::string name = BaseName(file);
    // Kept files have a suffix, so the dot is there to remove: "Wheel.vzm" has 9 characters, less
    // 3 and 1 leaves "Wheel".
    const std::string stem = name.substr(0, name.size() - Suffix(name).size() - 1);
    std::string unique = stem;
    // Files of different folders may share a stem: the second Wheel becomes "Wheel.2", the third
    // "Wheel.3". The part number stays the plain stem.
    for (int n = 2; father->FindChild(unique); ++n) unique = stem + "." + std::to_string(n);
    KROPrdProduct* p = father->AddProduct(nullptr, unique, stem);
    if (!p) continue;
    p->GetReference()->SetRepresentationFile(file);
    made.push_back(p);
  }
  // Emptied so that a second call does not insert the same files again; the files may then be
  // offered anew.
  _kept.clear();
  return made;
}
