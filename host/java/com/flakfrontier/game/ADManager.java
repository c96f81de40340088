package com.flakfrontier.game;

/**
 * The desktop has no advertisements. With flak.ads=demo every request answers
 * 1, so the notice card and the reward offers can be tried; otherwise (off,
 * the default) every request answers 0: no card, no offers.
 */
public final class ADManager {
    private ADManager() {}

    public static int geneAD(int code) {
        String mode = System.getProperty("flak.ads", "off");
        int answer = "demo".equals(mode) ? 1 : 0;
        HostLog.line("geneAD(" + code + ") -> " + answer + " (ads " + ("demo".equals(mode) ? "demo" : "off") + ")");
        return answer;
    }
}
