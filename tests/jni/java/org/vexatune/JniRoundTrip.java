package org.vexatune;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

/**
 * Loads the Android bridge library in this JVM, charts a generated WAV through it and checks the
 * chart file. Arguments: the bridge library, the test harness library. Exit 0 on success.
 */
public final class JniRoundTrip {
    private JniRoundTrip() {}

    static native void prepare(String dataDir, String title, String artist, String audioPath, int difficulty);
    static native void analyze();
    static native int finish();
    static native String cachePath();
    static native int readBack();
    static native String hostAnswers();
    static native void showAlert(String title, int tag);
    static native String serviceAnswers();
    static native String echoThroughHost(String text);
    static native String selectedTitle();
    static native String invalidUtf8();
    static native String callHostFromNativeThread();

    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        }
    }

    /** 6 s of 44.1 kHz stereo: a tone with a loud burst every half second. */
    static void writeWav(Path path) throws IOException {
        int rate = 44100, channels = 2, frames = rate * 6;
        ByteBuffer b = ByteBuffer.allocate(44 + frames * channels * 2).order(ByteOrder.LITTLE_ENDIAN);
        b.put("RIFF".getBytes(StandardCharsets.US_ASCII)).putInt(36 + frames * channels * 2);
        b.put("WAVEfmt ".getBytes(StandardCharsets.US_ASCII)).putInt(16).putShort((short) 1).putShort((short) channels);
        b.putInt(rate).putInt(rate * channels * 2).putShort((short) (channels * 2)).putShort((short) 16);
        b.put("data".getBytes(StandardCharsets.US_ASCII)).putInt(frames * channels * 2);
        for (int i = 0; i < frames; i++) {
            double t = (double) i / rate;
            double loud = (t % 0.5) < 0.05 ? 1.0 : 0.1;
            short v = (short) (12000 * loud * Math.sin(2 * Math.PI * (700 + 300 * ((int) (t * 2) % 4)) * t));
            b.putShort(v).putShort(v);
        }
        Files.write(path, b.array());
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        System.load(args[1]);
        Path dir = Files.createTempDirectory("vexatune-jni-");
        try {
            Path wav = dir.resolve("round trip.wav");
            writeWav(wav);
            Path data = Files.createDirectory(dir.resolve("data"));

            prepare(data.toString() + "/", "Round Trip", "Java", wav.toString(), 2);
            analyze();
            VexatuneHost.joinDecode();
            int notes = finish();

            check(wav.toString().equals(VexatuneHost.decodedPath), "startDecode got the song's path, not " + VexatuneHost.decodedPath);
            check(VexatuneHost.piecesSent > 60, "the WAV went in many direct-buffer pieces, not " + VexatuneHost.piecesSent);
            check(notes > 0, "the analysis finished with notes, got " + notes);
            Path chart = Path.of(cachePath());
            check(chart.getFileName().toString().equals("Round Trip-Java-V20-2"), "chart file name, got " + chart.getFileName());
            check(Files.exists(chart), "the chart file exists at " + chart);
            if (Files.exists(chart)) {
                String text = Files.readString(chart);
                check(text.startsWith("{\"easy\":[],\"normal\":[],\"hard\":[{\"timestamp\":"), "only the hard list has notes: " + text.substring(0, Math.min(80, text.length())));
                check(text.contains("\"crazy\":[],\"bar\":[],\"duration\":6"), "empty crazy and bar lists and the 6 s duration");
                check(readBack() == notes, "reading the file back gives the same " + notes + " notes");
            }

            String[] answers = hostAnswers().split("\n", -1);
            check(answers.length == 4, "four host answers, got " + String.join("|", answers));
            if (answers.length == 4) {
                check(answers[0].equals("[{\"KEY_FOR_SONG_TITLE\":\"ab\"}]"), "getSongListJSON answered " + answers[0]);
                check(answers[1].equals("[]"), "getAllArtist answered " + answers[1]);
                check(answers[2].equals("0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9"), "getUUID answered " + answers[2]);
                check(answers[3].equals("alert-T-M-Cancel-true-Other"), "showNativeAlert answered " + answers[3]);
            }
            check(VexatuneHost.searchCalls == 1 && VexatuneHost.loadAdCalls == 1, "search and loadAd reached Java once each");

            // Two dialogs open at once; the host answers them from a thread of its own, as its UI thread
            // would, and the game hears each answer with its own tag once its main thread runs.
            int before = NativeAlert.shownIds.size();
            showAlert("First", 1);
            showAlert("Second", 2);
            check(NativeAlert.shownIds.size() == before + 2, "two more dialogs shown, got " + (NativeAlert.shownIds.size() - before));
            if (NativeAlert.shownIds.size() == before + 2) {
                Thread ui = new Thread(() -> {
                    NativeAlert.alertDidDismiss(NativeAlert.shownIds.get(before + 1), -2);
                    NativeAlert.alertDidDismiss(NativeAlert.shownIds.get(before), -3);
                    NativeAlert.alertDidDismiss("never-shown", -1);
                    VexatuneHost.onAdLoadError("No fill");
                }, "host-ui");
                ui.start();
                ui.join();
                String[] service = serviceAnswers().split("\n", -1);
                check(service[0].equals("2:-1,1:0"), "dialog answers (tag:type) expected 2:-1,1:0, got " + service[0]);
                check(service.length > 1 && service[1].contains("\"category\":\"FAN\"") && service[1].contains("\"action\":\"No fill\""),
                      "the failed ad reached analytics, got " + (service.length > 1 ? service[1] : "nothing"));
            }

            // Titles with 4-byte characters cross whole, both ways.
            String[] titles = {"Ünïcødé ☃", "🎵 Ode 🎶 to 𝄞", "日本語のタイトル", "👩‍👩‍👧 family", ""};
            for (String title : titles) {
                String back = echoThroughHost(title);
                check(back.equals("[{\"KEY_FOR_SONG_TITLE\":\"" + title + "\"}]"), "the keyword " + title + " came back as " + back);
            }
            VexatuneHost.loadSongFromAndroid("🎸 Riff", "Bänd 🥁", "Album 𝄢", "/music/riff.mp3");
            String selected = selectedTitle();
            check(selected.equals("🎸 Riff|Bänd 🥁|Album 𝄢"), "the song handed in is held as sent, got " + selected);
            String invalid = invalidUtf8();
            check(invalid.equals("a\uFFFD\uFFFD(b\uFFFDc\uFFFD"), "bytes that are not UTF-8 reach Java as U+FFFD, got " + invalid.chars().mapToObj(Integer::toHexString).toList());

            // A thread the bridge attached is detached when it ends; one left attached would be a
            // live Java thread for ever, and the VM would wait for it at exit.
            check(callHostFromNativeThread().equals("0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9"), "a native thread reached the host");
            for (Thread t : Thread.getAllStackTraces().keySet()) {
                check(!t.getName().equals("vexatune-native"), "the native thread is still attached: " + t + " " + t.getState());
            }
        } finally {
            try (Stream<Path> files = Files.walk(dir)) {
                files.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("JNI round trip: chart written and read back");
    }
}
