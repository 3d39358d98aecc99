// Who draws native dialogs for a host that has none of its own (the desktop). A plain slot: the game
// installs a presenter (the engine-drawn one) before it shows a dialog, so a program that never
// shows one, like the chart tool, carries no drawing code for it.
#pragma once

#include <string>

namespace vexatune {

class NativeDialogPresenter {
public:
    virtual ~NativeDialogPresenter() = default;
    /// Shows a dialog (an empty button title means no such button) and returns an id unique among
    /// the open dialogs; the answer goes to the game's alertDidDismiss.
    virtual std::string present(const std::string& title, const std::string& message, const std::string& cancelTitle,
                                const std::string& returnTitle, const std::string& otherTitle) = 0;

    /// Null until one is installed.
    static NativeDialogPresenter* current();
    /// Installs `presenter` (not owned); null uninstalls.
    static void setCurrent(NativeDialogPresenter* presenter);
};

}  // namespace vexatune
