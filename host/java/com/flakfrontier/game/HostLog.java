package com.flakfrontier.game;

/** One line per host call, on stderr beside the native log. */
final class HostLog {
    private HostLog() {}

    static void line(String text) {
        System.err.println("flakhost: " + text);
        System.err.flush();
    }
}
