/*
 * Calls static Java methods for the engine through the JNI. A call is checked against its parsed
 * signature, the calling thread gets an environment (attached on demand), the class is looked up
 * through the kept class loader, or through FindClass when there is none, and values are converted
 * between PlatformValue and jvalue. useClassLoaderOf has to run before threads the VM did not
 * start ask for the game's classes. The loader and its method ID are shared between threads under
 * the mutex, while the record of an attachment belongs to one thread.
 */
#include "JniPlatformBridge.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/MethodSignature.h"
#include "platform/Utf16.h"

namespace kb {

namespace {
constexpr const char* kTag = "platform";

// Detaches a thread this bridge attached when the thread ends; the VM refuses to shut down
// cleanly with attached threads that are gone.
struct ThreadAttachment {
    // Stays null on threads that Java owns or other code attached, so the destructor leaves those
    // alone.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// A pending exception makes every later JNI call undefined; clear it and say whether there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Copies UTF-16 units and converts them here, because the JNI's own UTF functions use a modified
// UTF-8 that writes characters beyond U+FFFF as two encoded surrogates. A null reference gives an
// empty string.
std::string fromJavaString(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(std::max<jsize>(length, 0)), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return utf16ToUtf8(utf16);
}
}  // namespace

JniPlatformBridge::JniPlatformBridge(JavaVM* javaVm) : vm(javaVm) {}

JniPlatformBridge::~JniPlatformBridge() {
    std::lock_guard<std::mutex> lock(mutex);
    if (classLoader) {
        // Deleting the reference needs an environment, so destroying the bridge may attach the
        // current thread.
        if (JNIEnv* env = getEnv()) env->DeleteGlobalRef(classLoader);
        classLoader = nullptr;
    }
}

JNIEnv* JniPlatformBridge::getEnv() const {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    // Being detached is the one failure that attaching can cure; others, such as an unsupported
    // version, end here.
    if (status != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**.
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    // Arms this thread's destructor; without it a thread attached here would end while still
    // attached.
    t_attachment.vm = vm;
    return env;
}

void JniPlatformBridge::useClassLoaderOf(JNIEnv* env, jobject object) {
    if (!env || !object) return;
    jclass objectClass = env->GetObjectClass(object);
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID getClassLoader =
        classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jmethodID loadClassId =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    jobject loader = nullptr;
    // objectClass is itself a java.lang.Class object, so getClassLoader is called on it and not on
    // `object`.
    if (objectClass && getClassLoader && loadClassId && !env->ExceptionCheck())
        loader = env->CallObjectMethodA(objectClass, getClassLoader, nullptr);
    if (clearException(env)) loader = nullptr;
    if (loader) {
        std::lock_guard<std::mutex> lock(mutex);
        if (classLoader) env->DeleteGlobalRef(classLoader);
        classLoader = env->NewGlobalRef(loader);
        // The ID needs no reference of its own: java.lang.ClassLoader is a system class and stays
        // loaded.
        loadClass = loadClassId;
    } else {
        KB_LOGW(kTag, "no class loader for the application's classes; using FindClass");
    }
    for (jobject local : {static_cast<jobject>(objectClass), static_cast<jobject>(classClass),
                          static_cast<jobject>(loaderClass), loader})
        if (local) env->DeleteLocalRef(local);
}

jclass JniPlatformBridge::findClass(JNIEnv* env, const std::string& className) const {
    jobject loader = nullptr;
    jmethodID loadClassId = nullptr;
    {
        // Both fields are copied as a pair and the lock is released before loadClass runs Java
        // code, which can take long.
        std::lock_guard<std::mutex> lock(mutex);
        loader = classLoader;
        loadClassId = loadClass;
    }
    if (loader && loadClassId) {
        // loadClass wants dots where FindClass wants slashes: "java/lang/String" becomes
        // "java.lang.String".
        std::string dotted = className;
        std::replace(dotted.begin(), dotted.end(), '/', '.');
        jstring name = env->NewStringUTF(dotted.c_str());  // class names are plain ASCII
        if (!name) {
            clearException(env);
            return nullptr;
        }
        jvalue arg;
        arg.l = name;
        jobject found = env->CallObjectMethodA(loader, loadClassId, &arg);
        env->DeleteLocalRef(name);
        // An unknown class arrives as a ClassNotFoundException; clearing it turns it into a plain
        // null.
        if (clearException(env)) {
            if (found) env->DeleteLocalRef(found);
            return nullptr;
        }
        return static_cast<jclass>(found);
    }
    jclass found = env->FindClass(className.c_str());
    if (clearException(env)) {
        if (found) env->DeleteLocalRef(found);
        return nullptr;
    }
    return found;
}

// An empty optional means the Java method was not run; once it has run there is a value, even if
// it threw.
std::optional<PlatformValue> JniPlatformBridge::callStaticMethod(const std::string& className,
                                                                 const std::string& methodName,
                                                                 const std::string& signature,
                                                                 const std::vector<PlatformValue>& args) {
    auto parsed = MethodSignature::parse(signature);
    // The JNI does not check jvalues against the signature, so a wrong kind or count would be read
    // as garbage by the callee.
    if (!parsed || !parsed->accepts(args)) {
        KB_LOGE(kTag, "%s.%s%s: arguments do not fit the signature", className.c_str(), methodName.c_str(),
                signature.c_str());
        return std::nullopt;
    }
    JNIEnv* env = getEnv();
    if (!env) return std::nullopt;
    jclass cls = findClass(env, className);
    if (!cls) return std::nullopt;
    jmethodID method = env->GetStaticMethodID(cls, methodName.c_str(), signature.c_str());
    // A missing method leaves a NoSuchMethodError pending. The class is released by hand here
    // because releaseLocals does not exist yet.
    if (clearException(env) || !method) {
        env->DeleteLocalRef(cls);
        return std::nullopt;
    }

    // Every local reference taken below is released on every path out.
    std::vector<jobject> locals;
    // Captures the list by reference, so strings added later are covered. A natively attached
    // thread has no Java frame to return to, and its local references would pile up until it
    // detaches.
    auto releaseLocals = [&] {
        for (jobject local : locals) env->DeleteLocalRef(local);
        env->DeleteLocalRef(cls);
    };
    // At least one element, so data() points at real storage even for a method without arguments.
    std::vector<jvalue> values(std::max<size_t>(args.size(), 1));
    for (size_t i = 0; i < args.size(); ++i) {
        const PlatformValue& arg = args[i];
        // jvalue is a union: the member written must be the one the signature names, which
        // accepts() has checked.
        if (auto* b = std::get_if<bool>(&arg)) values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        else if (auto* n = std::get_if<int32_t>(&arg)) values[i].i = *n;
        else if (auto* f = std::get_if<float>(&arg)) values[i].f = *f;
        else if (auto* s = std::get_if<std::string>(&arg)) {
            std::u16string utf16 = utf8ToUtf16(*s);
            jstring text =
                env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
            if (!text) {
                clearException(env);
                KB_LOGW(kTag, "%s.%s: cannot make a Java string; not called", className.c_str(), methodName.c_str());
                releaseLocals();
                return std::nullopt;
            }
            locals.push_back(text);
            values[i].l = text;
        }
    }

    PlatformValue result;
    // The JNI function called has to match the method's declared return type, hence one case for
    // each kind.
    switch (parsed->result) {
        case PlatformType::Void: env->CallStaticVoidMethodA(cls, method, values.data()); break;
        case PlatformType::Boolean:
            result = env->CallStaticBooleanMethodA(cls, method, values.data()) == JNI_TRUE;
            break;
        case PlatformType::Int:
            result = static_cast<int32_t>(env->CallStaticIntMethodA(cls, method, values.data()));
            break;
        case PlatformType::Float:
            result = static_cast<float>(env->CallStaticFloatMethodA(cls, method, values.data()));
            break;
        case PlatformType::String: {
            jobject text = env->CallStaticObjectMethodA(cls, method, values.data());
            // Listed before the exception check so that the reference is released either way.
            if (text) locals.push_back(text);
            if (!env->ExceptionCheck()) result = fromJavaString(env, static_cast<jstring>(text));
            break;
        }
    }
    if (clearException(env)) {
        KB_LOGW(kTag, "%s.%s threw; the call counts as failed", className.c_str(), methodName.c_str());
        // Whatever the call returned is meaningless after a throw, so it is replaced by the zero
        // value of the declared kind.
        result = defaultPlatformValue(parsed->result);
    }
    releaseLocals();
    return result;
}

}  // namespace kb
