package org.vexatune;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** The native-alert side of the host: shows nothing, answers with an id, and is answered later. */
public final class NativeAlert {
    private NativeAlert() {}

    /** The game's side: the dialog {@code id} closed with {@code buttonIndex} (-1, -2 or -3). */
    public static native void alertDidDismiss(String id, int buttonIndex);

    static volatile String lastTitle;
    /** Every id handed out, in order. */
    static final List<String> shownIds = new CopyOnWriteArrayList<>();

    public static String showNativeAlert(String title, String message, String cancelTitle, String returnTitle,
                                         String otherTitle) {
        lastTitle = title;
        String id = "alert-" + title + "-" + message + "-" + cancelTitle + "-" + returnTitle.isEmpty() + "-" + otherTitle;
        shownIds.add(id);
        return id;
    }
}
