// The activity's side of the start: KobriskActivity calls its native nativeInit() once SDL's
// activity has loaded the libraries and before SDL_main runs, and this hands the activity to the
// library's start entry, which keeps the activity's class loader for the bridge (threads the VM
// did not start find the game's Java classes only through it) and creates the application.
#include <jni.h>

extern "C" JNIEXPORT void JNICALL kobrisk_android_app_init(JNIEnv* env, jobject thiz);

extern "C" JNIEXPORT void JNICALL Java_com_velmora_kobrisk_KobriskActivity_nativeInit(JNIEnv* env, jobject thiz) {
    kobrisk_android_app_init(env, thiz);
}
