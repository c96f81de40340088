package org.flak.engine;

/**
 * The desktop stand-in for the engine's activity. On a phone the engine's
 * activity knows the application's package; here it is our own game's, unless
 * the system property flak.package names another.
 */
public final class EngineActivity {
    private EngineActivity() {}

    public static String getAppPackageName() {
        return System.getProperty("flak.package", "com.flakfrontier.game");
    }
}
