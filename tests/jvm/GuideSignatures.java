import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.util.Set;
import java.util.TreeSet;

// The guide's host class (docs/android/SkyLarken.java) against the stand-in the JVM test runs the library
// with: every public method of the stand-in (what the library calls and exports) must be in the guide's
// with the same signature, static and native marks, and the guide may add no native of its own.
// Arguments: the stand-in's class folder, the guide's class folder (with the Android stand-ins).
public final class GuideSignatures {
    private static final String HOST = "com.pallantero.game.skylarken.SkyLarken";

    private static Set<String> publicMethods(String folder, boolean nativesOnly) throws Exception {
        URL[] urls = {Path.of(folder).toUri().toURL()};
        try (URLClassLoader loader = new URLClassLoader(urls, ClassLoader.getPlatformClassLoader())) {
            Set<String> out = new TreeSet<>();
            for (Method m : Class.forName(HOST, false, loader).getDeclaredMethods()) {
                int mods = m.getModifiers();
                if (!Modifier.isPublic(mods) || (nativesOnly && !Modifier.isNative(mods))) continue;
                StringBuilder text = new StringBuilder();
                if (Modifier.isStatic(mods)) text.append("static ");
                if (Modifier.isNative(mods)) text.append("native ");
                text.append(m.getReturnType().getName()).append(' ').append(m.getName()).append('(');
                for (Class<?> p : m.getParameterTypes()) text.append(p.getName()).append(',');
                out.add(text.append(')').toString());
            }
            return out;
        }
    }

    public static void main(String[] args) throws Exception {
        Set<String> standIn = publicMethods(args[0], false);
        Set<String> guide = publicMethods(args[1], false);
        int failures = 0;
        for (String method : standIn) {
            if (!guide.contains(method)) {
                System.out.println("FAIL the guide's host class lacks " + method);
                failures++;
            }
        }
        for (String method : publicMethods(args[1], true)) {
            if (!standIn.contains(method)) {
                System.out.println("FAIL the guide's host class declares a native the library lacks: " + method);
                failures++;
            }
        }
        if (failures == 0) System.out.println("guide host class matches the stand-in: " + standIn.size() + " methods");
        System.exit(failures == 0 ? 0 : 1);
    }

    private GuideSignatures() {}
}
