package flak.broken;

/** geneAD with a long instead of an int. */
public final class ADManager {
    private ADManager() {}

    public static long geneAD(long code) {
        flak.doubles.Recorder.add("broken.geneAD:" + code);
        return 0;
    }
}
