package com.flakfrontier.game;

/**
 * The desktop has no advertisements of its own. What it answers depends on
 * flak.ads:
 * - rewards (the default): no interstitials (3 and 7 answer 0), reward
 *   offers available (8 answers 1). The native side (RewardStandIn) makes
 *   the offers appear and shows a short card in place of the video.
 * - demo: every request answers 1, so the notice card and the offers can
 *   be tried.
 * - off: every request answers 0: no card, no offers.
 */
public final class ADManager {
    private ADManager() {}

    /** What a request with this code answers in this mode. */
    static int answerFor(String mode, int code) {
        if ("demo".equals(mode)) return 1;
        if ("rewards".equals(mode)) return code == HostCodes.AD_REWARD_AVAILABLE ? 1 : 0;
        return 0;
    }

    static String mode() {
        String mode = System.getProperty("flak.ads", "rewards");
        return "demo".equals(mode) || "off".equals(mode) ? mode : "rewards";
    }

    /** The answer; the native side logs the call, with the mode given at start. */
    public static int geneAD(int code) {
        return answerFor(mode(), code);
    }
}
