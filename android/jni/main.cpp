// The native library's entries: the VM's load hook, SDL's main (the shared host's frame loop on
// the phone), the start entry the activity's glue calls before anything else, and the native
// method of the game-service helper.
//
// SDL's activity loads this library and runs SDL_main on its own thread; from then on that
// thread is the engine's main thread. The host maps what SDL reports of the activity to the
// application's four lifecycle handlers (pause → focus lost and background, resume →
// foreground and focus gained) and delivers the Back button as the engine's Back key.
#include <android/log.h>
#include <jni.h>

#include <SDL.h>

#include <memory>

#include "JniPlatformBridge.h"
#include "app/GameApplication.h"
#include "core/Director.h"
#include "core/Log.h"
#include "host/AppHost.h"
#include "platform/PlatformBridge.h"

namespace {

std::shared_ptr<kb::JniPlatformBridge>& jniBridge() {
    static std::shared_ptr<kb::JniPlatformBridge> bridge;
    return bridge;
}

/// The one application object, for the life of the process.
kobrisk::GameApplication& gameApplication() {
    static kobrisk::GameApplication application;
    return application;
}

int androidPriority(kb::LogLevel level) {
    switch (level) {
        case kb::LogLevel::Debug: return ANDROID_LOG_DEBUG;
        case kb::LogLevel::Info: return ANDROID_LOG_INFO;
        case kb::LogLevel::Warn: return ANDROID_LOG_WARN;
        default: return ANDROID_LOG_ERROR;
    }
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    kb::setLogSink([](kb::LogLevel level, const char* tag, const std::string& message) {
        __android_log_write(androidPriority(level), tag, message.c_str());
    });
    jniBridge() = std::make_shared<kb::JniPlatformBridge>(vm);
    kb::PlatformBridge::install(jniBridge());
    return JNI_VERSION_1_6;
}

// Start entry: called once by the activity's glue on the main thread, with the activity.
extern "C" JNIEXPORT void JNICALL kobrisk_android_app_init(JNIEnv* env, jobject thiz) {
    KB_LOGD("main", "kobrisk_android_app_init");
    // The activity's class loader finds the game's Java classes from any thread.
    if (jniBridge()) jniBridge()->useClassLoaderOf(env, thiz);
    gameApplication();
}

// SDL's activity runs this on the thread that becomes the engine's main thread.
extern "C" int SDL_main(int /*argc*/, char* /*argv*/[]) {
    kobrisk::GameApplication& application = gameApplication();
    kb::AppHostConfig config;
    config.title = "Kobrisk";
    config.renderDriver = "opengles2";  // phones have GL ES, not desktop GL
    // Full screen: SDL gives the window the display's size whatever is asked.
    SDL_DisplayMode mode;
    if (SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        config.width = mode.w;
        config.height = mode.h;
    }
    kb::AppHost host;
    if (!host.init(config)) return 1;

    kobrisk::DisplayMetrics metrics;
    metrics.framePixels = kb::Director::getInstance()->getFrameSize();
    SDL_RendererInfo info;
    if (host.getRenderer() && SDL_GetRendererInfo(host.getRenderer()->getSDLRenderer(), &info) == 0 &&
        info.max_texture_width > 0)
        metrics.maxTextureSize = info.max_texture_width;
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) metrics.dpi = dpi;
    application.setDisplayMetrics(metrics);
    application.applicationDidFinishLaunching();

    host.setLifecycle({[&application] { application.applicationDidEnterBackground(); },
                       [&application] { application.applicationWillResignActive(); },
                       [&application] { application.applicationWillEnterForeground(); },
                       [&application] { application.applicationDidBecomeActive(); }});
    const int status = host.run();
    kb::Director::getInstance()->reset();
    return status;
}

// The Java side calls this after the player signed in to the game service; nothing to do yet.
extern "C" JNIEXPORT void JNICALL Java_com_velmora_kobrisk_MGoogleGameServiceHelper_nativeOnSignInSuccess(JNIEnv*,
                                                                                                          jclass) {}
