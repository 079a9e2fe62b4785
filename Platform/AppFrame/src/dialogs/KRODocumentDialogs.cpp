// The save box and the preview window.
#include "KRODocumentDialogs.h"

#include "KROIPersistent.h"

KRO_IMPLEMENT_CLASS(KROSaveBox, KRODlgDialog, "FileDialogs")
KRO_IMPLEMENT_CLASS(KROVMKPreview, KRODlgDialog, "MockupModel")

KROSaveBox::KROSaveBox(KRODialog* parent, KROCommand* client, KROBaseUnknown* document)
    : KRODlgDialog(parent, "SaveBox"), _document(document) {
  SetFather(client);
  SetVisibility(KROVisibilityShow);
}

KRONotification* KROSaveBox::GetSaveCancelledNotification() {
  static KRONotification* n = new KRONotification("SaveCancelled");
  return n;
}

KRONotification* KROSaveBox::GetHasBeenDeletedNotification() {
  static KRONotification* n = new KRONotification("HasBeenDeleted");
  return n;
}

HRESULT KROSaveBox::UserSave() {
  // A closed box neither saves nor notifies again.
  if (_closed) return E_FAIL;
  KROIPersistent_var persistent(_document.get());
  if (persistent.IsNull()) return E_NOINTERFACE;
  const HRESULT status = persistent->Save();
  // Any status other than S_OK leaves the box open, so the user can try again or cancel.
  if (status == S_OK) Close();
  return status;
}

void KROSaveBox::UserCancel() {
  if (_closed) return;
  // A receiver of either notification may drop its reference to the box; this one keeps the object
  // alive until Close has returned.
  AddRef();
  SendNotification(this, GetSaveCancelledNotification());
  Close();
  Release();
}

void KROSaveBox::Close() {
  // Set before sending, so that a receiver calling UserSave or UserCancel from the notification
  // below gets no second closing.
  _closed = 1;
  SetVisibility(KROVisibilityHide);
  SendNotification(this, GetHasBeenDeletedNotification());
}

KROVMKPreview::KROVMKPreview(KRODialog* parent, KROCommand* client) : KRODlgDialog(parent, "Preview") {
  SetFather(client);
}
