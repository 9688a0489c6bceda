/*
 * Loads the recoil editor's layout into itself when it is initialised and stays registered for its
 * manager's notifications until it is destroyed.
 */
#include "keys/dialogs/RecoilEditorBase.h"

namespace halvren::keys {

RecoilEditorBase::~RecoilEditorBase() {
  // Unregisters only when DoInit registered, so an editor that never initialised leaves the
  // manager untouched.
  if (listening_ && manager_ != nullptr) manager_->RemoveNotifier(this);
}

void RecoilEditorBase::DoInit() {
  if (manager_ == nullptr) return;
  manager_->AddNotifier(this);
  // Set before the layout is built so the destructor unregisters even when loading fails.
  listening_ = true;
  kit::DialogBuilder builder;
  kit::Control* layout = builder.Create(layout_, this, manager_, this);
  if (layout == nullptr) {
    kit::ReportError(builder.GetError());
    return;
  }
  Add(layout);
}

bool RecoilEditorBase::Owns(const kit::Control* sender) const {
  // Climbs the parent chain: a sender whose chain reaches this editor is owned; a null sender, or
  // one under another container, is not.
  const kit::Control* owner = sender;
  while (owner != nullptr && owner != this) owner = owner->GetParent();
  return owner != nullptr;
}

}  // namespace halvren::keys
