#pragma once
// The platform bridge on Android: static Java methods found through the JNI and called with
// arguments converted from PlatformValue. Every local reference taken for a call is released
// before it returns, and a Java exception never stays pending in native code.

#include <jni.h>

#include <mutex>

#include "platform/PlatformBridge.h"

namespace kb {

class JniPlatformBridge : public PlatformBridge {
public:
    /// `vm` is the process's Java VM (JNI_OnLoad hands it over); it outlives the bridge.
    explicit JniPlatformBridge(JavaVM* vm);
    ~JniPlatformBridge() override;
    JniPlatformBridge(const JniPlatformBridge&) = delete;
    JniPlatformBridge& operator=(const JniPlatformBridge&) = delete;

    /// Keeps (a global reference to) the class loader of `object`'s class, usually the activity.
    /// Threads the VM did not start see only the system classes through FindClass; with the
    /// application's loader they find the application's classes too.
    void useClassLoaderOf(JNIEnv* env, jobject object);

    /// Missing classes and methods are silent (nullopt). A method that throws is logged once and
    /// answers the zero value of its result kind. Callable from any thread: a thread the VM does
    /// not know is attached, and detached again when it ends.
    std::optional<PlatformValue> callStaticMethod(const std::string& className, const std::string& methodName,
                                                  const std::string& signature,
                                                  const std::vector<PlatformValue>& args) override;

    /// The calling thread's environment, attaching the thread when needed; null when the VM refuses.
    JNIEnv* getEnv() const;

private:
    /// A local reference to the class, or null (with no exception left pending).
    jclass findClass(JNIEnv* env, const std::string& className) const;

    JavaVM* vm;
    mutable std::mutex mutex;
    jobject classLoader = nullptr;  // global reference
    jmethodID loadClass = nullptr;
};

}  // namespace kb
