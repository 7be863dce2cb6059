package com.example.skylarken;

import android.os.Bundle;
import com.pallantero.game.skylarken.SkyLarken;
import org.libsdl.app.SDLActivity;

// The app's only activity: SDL's activity, which loads the libraries below in order and then calls
// SDL_main of the last one, the game's, on a thread of its own.
public class MainActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // The SDL libraries as you built them (leave out the ones linked statically), then the game.
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "skylarken_jni"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        SkyLarken.attach(this);
        super.onCreate(savedInstanceState);
    }
}
