#ifndef KROPrdCommonFileSelection_h
#define KROPrdCommonFileSelection_h
#include <string>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROProductModelExport.h"

class KROPrdProduct;

// The files a user inserts into a product structure, kept when their suffix
// is one the selection recognises, and turned into products. Each kind of
// file brings a selection that names its suffixes.
class KRO_PRODUCTMODEL_EXPORT KROPrdCommonFileSelection : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROPrdCommonFileSelection)
 public:
  explicit KROPrdCommonFileSelection(std::vector<std::string> extensions = {});
  KROPrdCommonFileSelection(const KROPrdCommonFileSelection&) = delete;
  KROPrdCommonFileSelection& operator=(const KROPrdCommonFileSelection&) = delete;

  // The suffixes recognised (without the dot, compared exactly).
  const std::vector<std::string>& GetRecognizedPathExtensions() const { return _extensions; }
  // Adds to the kept files those of `offered` with a recognised suffix (each
  // file once), in order; answers the files kept from this offer.
  std::vector<std::string> KeepRecognizedFiles(const std::vector<std::string>& offered);
  const std::vector<std::string>& GetCurrentFiles() const { return _kept; }
  int GetSelectionCount() const { return static_cast<int>(_kept.size()); }
  void UnkeepAll() { _kept.clear(); }
  // One product under `father` per kept file: named after the file (without
  // folder and suffix, made unique among the father's children by a number),
  // an instance of a new reference of that part number whose
  // representation file is the file. Answers the products made (borrowed;
  // the father keeps them) and unkeeps the files.
  std::vector<KROPrdProduct*> ExtractProducts(KROPrdProduct* father);

 protected:
  ~KROPrdCommonFileSelection() override;

 private:
  std::vector<std::string> _extensions;
  std::vector<std::string> _kept;
};
#endif
