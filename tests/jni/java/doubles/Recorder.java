package flak.doubles;

import java.util.ArrayList;
import java.util.List;

/** Every call the doubles receive, as "method:argument" lines, in order. */
public final class Recorder {
    private Recorder() {}

    private static final List<String> calls = new ArrayList<>();

    public static synchronized void add(String call) {
        calls.add(call);
    }

    /** The calls so far, one per line, and forgets them. */
    public static synchronized String take() {
        String joined = String.join("\n", calls);
        calls.clear();
        return joined;
    }
}
