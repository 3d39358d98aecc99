#include "platform/services/desktop/engine_dialog_presenter.h"

#include "platform/services/desktop/engine_alert_dialog.h"

namespace vexatune {

std::string EngineDialogPresenter::present(const std::string& title, const std::string& message,
                                           const std::string& cancelTitle, const std::string& returnTitle,
                                           const std::string& otherTitle) {
    return EngineAlertDialog::show(answers_, title, message, cancelTitle, returnTitle, otherTitle);
}

}  // namespace vexatune
