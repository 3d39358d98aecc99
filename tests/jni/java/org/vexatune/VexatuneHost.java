package org.vexatune;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * A desktop stand-in for the Android host activity: the static methods the game calls, and the
 * natives it calls back. startDecode reads a 16-bit PCM WAV and streams it on a decoding thread
 * of its own through one reused direct ByteBuffer, as the real host does with its decoder output.
 */
public final class VexatuneHost {
    private VexatuneHost() {}

    public static native void onDecodeStarted(int channelCount, int sampleRateHz, float durationSec);
    public static native void processAudioData(ByteBuffer data, int ignored, int byteCount);
    public static native void processEncodedMP3Data(ByteBuffer data, int ignored, int byteCount);
    public static native void onDecodeFinished();
    public static native void onDecodeError();
    public static native void onYoutubeProcessingError();
    public static native void loadSongFromAndroid(String title, String artistName, String albumName, String audioPath);
    public static native void onAdLoadError(String error);

    static volatile String decodedPath;
    static volatile int piecesSent;
    static volatile int searchCalls;
    static volatile int loadAdCalls;
    private static Thread decodeThread;

    public static void startDecode(String audioPath) {
        decodedPath = audioPath;
        decodeThread = new Thread(() -> decode(audioPath), "decoder");
        decodeThread.start();
    }

    static void joinDecode() throws InterruptedException {
        if (decodeThread != null) decodeThread.join();
    }

    private static void decode(String audioPath) {
        byte[] file;
        try {
            file = Files.readAllBytes(Paths.get(audioPath));
        } catch (IOException e) {
            onDecodeError();
            return;
        }
        ByteBuffer wav = ByteBuffer.wrap(file).order(ByteOrder.LITTLE_ENDIAN);
        int channels = 0, rate = 0, bits = 0, dataStart = -1, dataBytes = 0;
        for (int p = 12; p + 8 <= file.length; ) {
            String id = new String(file, p, 4, java.nio.charset.StandardCharsets.US_ASCII);
            int size = wav.getInt(p + 4);
            if (id.equals("fmt ")) {
                channels = wav.getShort(p + 10);
                rate = wav.getInt(p + 12);
                bits = wav.getShort(p + 22);
            } else if (id.equals("data")) {
                dataStart = p + 8;
                dataBytes = Math.min(size, file.length - dataStart);
                break;
            }
            p += 8 + size + (size & 1);
        }
        if (dataStart < 0 || channels < 1 || rate < 1 || bits != 16) {
            onDecodeError();
            return;
        }
        int frameBytes = 2 * channels;
        onDecodeStarted(channels, rate, (float) (dataBytes / frameBytes) / rate);
        // 4096 sample frames: a multiple of 4, so the pieces never change which samples are kept.
        ByteBuffer piece = ByteBuffer.allocateDirect(4096 * frameBytes);
        for (int p = 0; p < dataBytes; ) {
            int n = Math.min(piece.capacity(), dataBytes - p);
            piece.clear();
            piece.put(file, dataStart + p, n);
            processAudioData(piece, 0, n);
            piecesSent++;
            p += n;
        }
        onDecodeFinished();
    }

    public static String getSongListJSON(String keyword) {
        return "[{\"KEY_FOR_SONG_TITLE\":\"" + keyword + "\"}]";
    }

    public static String getAllArtist(String keyword) {
        return "[]";
    }

    public static void search() {
        searchCalls++;
    }

    public static String getUUID() {
        return "0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9";
    }

    public static void loadAd() {
        loadAdCalls++;
    }
}
