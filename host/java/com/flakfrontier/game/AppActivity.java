package com.flakfrontier.game;

import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.util.Locale;

/**
 * The desktop host's answers to the game's calls. Links go to the desktop's
 * opener; sharing and the host queries are only answered. The native side
 * logs every call; this side adds a line only for what it alone sees go
 * wrong (a refused link, an opener that would not start).
 */
public final class AppActivity {
    private AppActivity() {}


    /**
     * The command that opens url, or null when the address is not one we are
     * willing to hand on: only http and https with a host. The address is one
     * argument of its own, never shell text, so nothing in it is interpreted.
     */
    public static String[] openCommandFor(String url) {
        if (url == null) return null;
        for (int i = 0; i < url.length(); ++i) {
            char c = url.charAt(i);
            if (c < 0x21 || c == 0x7f) return null;
        }
        try {
            URI uri = new URI(url);
            String scheme = uri.getScheme();
            if (scheme == null) return null;
            scheme = scheme.toLowerCase(Locale.ROOT);
            if (!scheme.equals("http") && !scheme.equals("https")) return null;
            if (uri.getHost() == null || uri.getHost().isEmpty()) return null;
        } catch (URISyntaxException e) {
            return null;
        }
        String opener = System.getProperty("flak.opener", "xdg-open");
        return new String[] {opener, url};
    }

    /**
     * The log line of a refused link. The link comes from outside, so its
     * control characters are written as escapes: a newline in it must not
     * split the log line or forge another one.
     */
    static String refusalLine(String url) {
        StringBuilder out = new StringBuilder("openURL refused (only http and https links open): ");
        for (int i = 0; i < url.length(); ++i) {
            char c = url.charAt(i);
            if (c == '\\') {
                out.append("\\\\");
            } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }

    public static void openURL(String url) {
        String[] command = openCommandFor(url);
        if (command == null) {
            HostLog.line(refusalLine(url));
            return;
        }
        // Headless and scripted runs have nobody to show a browser to.
        if (command[0].equals("none")) return;
        try {
            ProcessBuilder builder = new ProcessBuilder(command);
            builder.redirectInput(ProcessBuilder.Redirect.from(new java.io.File("/dev/null")));
            builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
            builder.redirectError(ProcessBuilder.Redirect.DISCARD);
            builder.start();
        } catch (IOException | SecurityException e) {
            HostLog.line("openURL could not start " + command[0] + ": " + e.getMessage());
        }
    }

    /** Nothing to share to on the desktop: the call is answered, and logged natively. */
    public static void shareME() {}

    /**
     * 51: may the splash screen go on (yes); 52: did the host take the back
     * key (no, the game shows its own exit notice); anything else: yes.
     */
    public static int hasGS(int code) {
        return code == HostCodes.QUERY_BACK_KEY_TAKEN ? 0 : 1;
    }
}
