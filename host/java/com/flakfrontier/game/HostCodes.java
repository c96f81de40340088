package com.flakfrontier.game;

/**
 * The codes the game sends: advertisement requests (geneAD, AD_*) and host
 * queries (hasGS, QUERY_*). The game's own list is host/host_codes.h (AdCode
 * and HostQuery, there with what each answer means); the page's host names
 * the same codes, and a test checks that the three lists agree.
 */
public final class HostCodes {
    private HostCodes() {}

    public static final int AD_BATTLE_STARTS = 1;
    public static final int AD_SCREEN_OPENS = 2;
    public static final int AD_INTERSTITIAL_WANTED = 3;
    public static final int AD_SHOW_INTERSTITIAL = 4;
    public static final int AD_OFFER_SCREEN_OPENS = 5;
    public static final int AD_REWARD_TAKEN = 6;
    public static final int AD_INTERSTITIAL_READY = 7;
    public static final int AD_REWARD_AVAILABLE = 8;

    public static final int QUERY_SPLASH_MAY_GO_ON = 51;
    public static final int QUERY_BACK_KEY_TAKEN = 52;
    public static final int QUERY_SPLASH_SHOWN = 91;
}
