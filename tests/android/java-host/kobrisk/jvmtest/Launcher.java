package kobrisk.jvmtest;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * On the system class path. Loads the application's classes from their own folder with their own
 * class loader, as Android does: FindClass on a thread the VM did not start cannot see them.
 */
public final class Launcher {
    private Launcher() {}

    public static Object newActivity(String applicationClasses) throws Exception {
        URL[] path = {new File(applicationClasses).toURI().toURL()};
        ClassLoader loader = new URLClassLoader(path, Launcher.class.getClassLoader());
        return loader.loadClass("com.velmora.kobrisk.KobriskActivity").getDeclaredConstructor().newInstance();
    }
}
