package org.vexatune;

/** The native-alert side of the host: shows nothing, answers with an id. */
public final class NativeAlert {
    private NativeAlert() {}

    static volatile String lastTitle;

    public static String showNativeAlert(String title, String message, String cancelTitle, String returnTitle,
                                         String otherTitle) {
        lastTitle = title;
        return "alert-" + title + "-" + message + "-" + cancelTitle + "-" + returnTitle.isEmpty() + "-" + otherTitle;
    }
}
