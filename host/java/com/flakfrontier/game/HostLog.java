package com.flakfrontier.game;

/** A warning of the Java host, on stderr beside the native log. */
final class HostLog {
    private HostLog() {}

    static void line(String text) {
        System.err.println("flakhost: " + text);
        System.err.flush();
    }
}
