// Presents native dialogs as EngineAlertDialogs, answering to the ServiceEntryPoints it is given.
#pragma once

#include "platform/native_dialog_presenter.h"
#include "platform/service_entry_points.h"

namespace vexatune {

class EngineDialogPresenter : public NativeDialogPresenter {
public:
    /// `answers` is not owned and must outlive the presenter's dialogs.
    explicit EngineDialogPresenter(ServiceEntryPoints& answers) : answers_(answers) {}
    std::string present(const std::string& title, const std::string& message, const std::string& cancelTitle,
                        const std::string& returnTitle, const std::string& otherTitle) override;

private:
    ServiceEntryPoints& answers_;
};

}  // namespace vexatune
