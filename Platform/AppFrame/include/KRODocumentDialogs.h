#ifndef KRODocumentDialogs_h
#define KRODocumentDialogs_h
#include <vector>

#include "KRODialog.h"

// Windows of the frame about documents: the save box of one document and
// the preview of several.

// The box saving one document (its KROIPersistent save), shown at once
// under the main window. Its events go to its client (the box's father):
// "SaveCancelled" when the user cancels, then "HasBeenDeleted" when the box
// closes, after a save that succeeded or a cancel. A save that fails leaves
// the box open and the document dirty.
class KRO_APPFRAME_EXPORT KROSaveBox : public KRODlgDialog {
  KRO_DECLARE_CLASS(KROSaveBox)
 public:
  KROSaveBox(KRODialog* parent, KROCommand* client, KROBaseUnknown* document);
  KROSaveBox(const KROSaveBox&) = delete;
  KROSaveBox& operator=(const KROSaveBox&) = delete;
  KROBaseUnknown* GetDocument() const { return _document.get(); }
  static KRONotification* GetSaveCancelledNotification();
  static KRONotification* GetHasBeenDeletedNotification();
  // The user's Save: the document's status (E_NOINTERFACE for a document
  // that cannot be saved); the box closes on S_OK.
  HRESULT UserSave();
  // The user's Cancel.
  void UserCancel();
  int IsClosed() const { return _closed; }

 protected:
  ~KROSaveBox() override = default;

 private:
  void Close();
  KROBaseUnknown_var _document;
  int _closed = 0;
};

// The preview window of a command: the objects of the model attached to it
// (documents), reframed on demand, hidden until shown. Closing its window
// notifies its client (the window's father) with the window-close
// notification of the panels.
class KRO_APPFRAME_EXPORT KROVMKPreview : public KRODlgDialog {
  KRO_DECLARE_CLASS(KROVMKPreview)
 public:
  KROVMKPreview(KRODialog* parent, KROCommand* client);
  void AttachModel(const std::vector<KROBaseUnknown_var>& objects) { _model = objects; }
  const std::vector<KROBaseUnknown_var>& GetModel() const { return _model; }
  void Reframe() { ++_reframes; }
  int GetReframeCount() const { return _reframes; }
  // The user closes the window.
  void UserClose() { Notify(GetWindCloseNotification()); }

 protected:
  ~KROVMKPreview() override = default;

 private:
  std::vector<KROBaseUnknown_var> _model;
  int _reframes = 0;
};

#endif
