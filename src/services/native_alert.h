// The platform's own modal dialog with up to three buttons. The host shows it and returns an id;
// when the player answers, the host calls alertDidDismiss with that id and the button, and the
// callback stored for the id hears the tag and the button's type.
#pragma once

#include <functional>
#include <string>

namespace vexatune {

class NativeAlert {
public:
    /// What a callback hears: the positive (return) button, the negative (cancel) one, or another.
    enum ButtonType : int { kButtonTypeOther = 0, kButtonTypePositive = 1, kButtonTypeNegative = -1 };
    /// The host's button indices, as the platform's dialogs number them.
    static constexpr int kHostButtonPositive = -1;
    static constexpr int kHostButtonNegative = -2;
    static constexpr int kHostButtonNeutral = -3;

    using Callback = std::function<void(int tag, int buttonType)>;

    /// Shows a dialog; an empty title means no such button. The return title goes on the positive
    /// button, the cancel title on the negative one, the other title on the neutral one. Nothing
    /// happens without a host.
    static void showWithCallback(const std::string& title, const std::string& message, const std::string& cancelTitle,
                                 const std::string& returnTitle, const std::string& otherTitle, int tag,
                                 Callback callback);
    /// A dialog with one button and nobody to answer.
    static void show(const std::string& title, const std::string& message, const std::string& cancelTitle);
    /// The host's answer for dialog `id`; ids not waiting for an answer are ignored.
    static void alertDidDismiss(const std::string& id, int buttonIndex);

    /// Dialogs waiting for an answer with a callback.
    static std::size_t pendingCount();
    /// Forgets every waiting dialog (tests).
    static void resetForTesting();
};

}  // namespace vexatune
