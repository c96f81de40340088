package flak.throwing;

import flak.doubles.Recorder;

/** A host whose every method records its call and then throws. */
public final class AppActivity {
    private AppActivity() {}

    public static void openURL(String url) {
        Recorder.add("throwing.openURL:" + url);
        throw new IllegalStateException("openURL told to throw");
    }

    public static void shareME() {
        Recorder.add("throwing.shareME:");
        throw new UnsupportedOperationException("shareME told to throw");
    }

    public static int hasGS(int code) {
        Recorder.add("throwing.hasGS:" + code);
        throw new RuntimeException("hasGS told to throw");
    }
}
