package flak.doubles;

/** Records each call and answers code * 3 (so 0 for code 0). */
public final class ADManager {
    private ADManager() {}

    public static int geneAD(int code) {
        Recorder.add("geneAD:" + code);
        return code * 3;
    }
}
