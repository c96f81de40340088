package com.flakfrontier.game;

/**
 * The desktop has no advertisements of its own. What it answers depends on
 * flak.ads:
 * - rewards (the default) and generous: no interstitials, reward offers
 *   available. The native side (RewardStandIn) makes the offers appear
 *   when its policy allows (rewards: as a fair host would; generous: on
 *   every visit) and shows a short card in place of the video.
 * - demo: every request answers 1, so the notice card and the offers can
 *   be tried.
 * - off: every request answers 0: no card, no offers.
 */
public final class ADManager {
    private ADManager() {}

    /** What a request with this code answers in this mode. */
    static int answerFor(String mode, int code) {
        if ("demo".equals(mode)) return 1;
        if ("rewards".equals(mode) || "generous".equals(mode)) return code == HostCodes.AD_REWARD_AVAILABLE ? 1 : 0;
        return 0;
    }

    static String mode() {
        String mode = System.getProperty("flak.ads", "rewards");
        return "demo".equals(mode) || "off".equals(mode) || "generous".equals(mode) ? mode : "rewards";
    }

    /** The answer; the native side logs the call, with the mode given at start. */
    public static int geneAD(int code) {
        return answerFor(mode(), code);
    }
}
