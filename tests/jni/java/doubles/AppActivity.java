package flak.doubles;

/** Records each call; answers are derived from the code so a test can tell them apart. */
public final class AppActivity {
    private AppActivity() {}

    public static void openURL(String url) {
        Recorder.add("openURL:" + url);
    }

    public static void shareME() {
        Recorder.add("shareME:");
    }

    /** code - 50, so 51 -> 1, 52 -> 2, 50 -> 0; a negative code throws. */
    public static int hasGS(int code) {
        Recorder.add("hasGS:" + code);
        if (code < 0) throw new IllegalStateException("hasGS double told to throw");
        return code - 50;
    }
}
