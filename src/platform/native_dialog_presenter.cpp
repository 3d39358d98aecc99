#include "platform/native_dialog_presenter.h"

namespace vexatune {

namespace {
// Main thread only, like the dialogs themselves.
NativeDialogPresenter* currentPresenter = nullptr;
}  // namespace

NativeDialogPresenter* NativeDialogPresenter::current() { return currentPresenter; }
void NativeDialogPresenter::setCurrent(NativeDialogPresenter* presenter) { currentPresenter = presenter; }

}  // namespace vexatune
