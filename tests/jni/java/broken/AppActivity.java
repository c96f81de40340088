package flak.broken;

/** Right names, wrong shapes: none of these may be found by the bridge. */
public final class AppActivity {
    public static void openURL(int notAUrl) {
        flak.doubles.Recorder.add("broken.openURL:" + notAUrl);
    }

    public static void shareME(String unexpected) {
        flak.doubles.Recorder.add("broken.shareME:" + unexpected);
    }

    /** An instance method: a static lookup must not find it. */
    public int hasGS(int code) {
        flak.doubles.Recorder.add("broken.hasGS:" + code);
        return 0;
    }
}
