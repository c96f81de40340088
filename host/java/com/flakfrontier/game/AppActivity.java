package com.flakfrontier.game;

import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.util.Locale;

/**
 * The desktop host's answers to the game's calls. Links go to the desktop's
 * opener; sharing and the host queries are only logged and answered.
 */
public final class AppActivity {
    private AppActivity() {}

    static final String GAME_NAME = "Flak";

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
        if (command[0].equals("none")) {
            // Headless and scripted runs have nobody to show a browser to.
            HostLog.line("openURL " + url + " (no opener in this run)");
            return;
        }
        try {
            ProcessBuilder builder = new ProcessBuilder(command);
            builder.redirectInput(ProcessBuilder.Redirect.from(new java.io.File("/dev/null")));
            builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
            builder.redirectError(ProcessBuilder.Redirect.DISCARD);
            builder.start();
            HostLog.line("openURL " + url + " -> " + command[0]);
        } catch (IOException | SecurityException e) {
            HostLog.line("openURL could not start " + command[0] + ": " + e.getMessage());
        }
    }

    public static void shareME() {
        String address = System.getProperty("flak.share.url", "https://flakfrontier.example");
        HostLog.line("share: " + GAME_NAME + " " + address);
    }

    /**
     * 51: may the splash screen go on (yes); 52: did the host take the back
     * key (no, the game shows its own exit notice); anything else: yes.
     */
    public static int hasGS(int code) {
        int answer = code == HostCodes.QUERY_BACK_KEY_TAKEN ? 0 : 1;
        HostLog.line("hasGS(" + code + ") -> " + answer);
        return answer;
    }
}
