package flak.throwing;

import flak.doubles.Recorder;

/** An ad manager that records its call and then fails with an Error, not an Exception. */
public final class ADManager {
    private ADManager() {}

    public static int geneAD(int code) {
        Recorder.add("throwing.geneAD:" + code);
        throw new OutOfMemoryError("geneAD told to throw");
    }
}
