// The native library's entries: the VM's load hook, the start entry the activity's glue calls
// before anything else, and the native method of the game-service helper.
#include <android/log.h>
#include <jni.h>

#include <memory>

#include "JniPlatformBridge.h"
#include "app/GameApplication.h"
#include "core/Log.h"
#include "platform/PlatformBridge.h"

namespace {

std::shared_ptr<kb::JniPlatformBridge>& jniBridge() {
    static std::shared_ptr<kb::JniPlatformBridge> bridge;
    return bridge;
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
    // The engine keeps the one application object for the life of the process.
    static kobrisk::GameApplication* application = new kobrisk::GameApplication();
    (void)application;
}

// The Java side calls this after the player signed in to the game service; nothing to do yet.
extern "C" JNIEXPORT void JNICALL Java_com_velmora_kobrisk_MGoogleGameServiceHelper_nativeOnSignInSuccess(JNIEnv*,
                                                                                                        jclass) {}
