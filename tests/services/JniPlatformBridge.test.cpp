// The Android bridge compiled against the JDK's jni.h and run against a small fake VM that
// counts local references, keeps strings as UTF-16 and can throw.
#include "JniPlatformBridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "platform/MethodSignature.h"
#include "platform/Utf16.h"

namespace {

using kb::PlatformValue;

// A static Java method known to the fake. Lookup compares class, name and signature exactly, so an
// overload needs its own entry. With throws set, the answer is still handed back while an
// exception is pending.
struct FakeMethod {
    std::string className;
    std::string name;
    std::string signature;
    PlatformValue answer;  // std::string answers become Java strings
    bool throws = false;
};

// Text is copied into strings at call time because args keeps only raw handles, which the bridge
// may have released by the time a test looks at the record.
struct FakeCall {
    std::string method;
    std::vector<jvalue> args;
    std::vector<std::u16string> strings;  // the Java strings among the arguments, in order
};

// One fake VM per test; the C function table reaches it through this pointer.
struct FakeVm;
// JNI tables hold plain function pointers, so the lambdas below cannot capture the object. The
// constructor sets this pointer and the destructor clears it; a second live FakeVm would take over
// the calls of the first.
FakeVm* g_vm = nullptr;

// Handles are plain numbers posing as Java references, and the maps and sets below say what each
// number stands for. env and vm point at tables inside the object itself, so a copy would still
// refer to the original's tables.
struct FakeVm {
    JNINativeInterface_ table{};
    JNIInvokeInterface_ invoke{};
    JNIEnv env{};
    JavaVM vm{};

    std::vector<FakeMethod> methods;
    std::set<std::string> classes;
    std::map<uintptr_t, std::u16string> strings;  // handle -> content
    std::map<uintptr_t, std::string> classHandles;
    // Creating a string or class adds its handle here and DeleteLocalRef takes it out, so an empty
    // set after a bridge call means that no local reference leaked.
    std::set<uintptr_t> locals;
    std::set<uintptr_t> globals;
    // Starts at 1 because handle 0 would be a null reference. Locals and globals draw from the
    // same counter and numbers are not reused, so a stale handle cannot match a newer object.
    uintptr_t nextHandle = 1;
    bool pending = false;
    int exceptionsCleared = 0;
    std::vector<FakeCall> calls;
    // The constructing thread counts as attached from the start, so only other threads get
    // JNI_EDETACHED from GetEnv.
    std::set<std::thread::id> attached{std::this_thread::get_id()};
    int detaches = 0;
    std::string loaderClassesLoaded;
    bool refuseNewString = false;

    FakeVm() {
        g_vm = this;
        table.FindClass = [](JNIEnv*, const char* name) -> jclass {
            if (!g_vm->classes.count(name)) {
                g_vm->pending = true;
                return nullptr;
            }
            return static_cast<jclass>(g_vm->newClass(name));
        };
        table.ExceptionCheck = [](JNIEnv*) -> jboolean { return g_vm->pending ? JNI_TRUE : JNI_FALSE; };
        // Only clears that end a pending exception are counted, so a precautionary clear does not
        // disturb the totals the tests compare.
        table.ExceptionClear = [](JNIEnv*) {
            if (g_vm->pending) ++g_vm->exceptionsCleared;
            g_vm->pending = false;
        };
        // A second delete of the same handle, or a delete of a global or null reference, fails the
        // test here, since none of those is in locals.
        table.DeleteLocalRef = [](JNIEnv*, jobject object) {
            auto handle = reinterpret_cast<uintptr_t>(object);
            EXPECT_TRUE(g_vm->locals.count(handle)) << "deleting a reference that is not a live local";
            g_vm->locals.erase(handle);
        };
        table.NewGlobalRef = [](JNIEnv*, jobject object) -> jobject {
            uintptr_t handle = g_vm->nextHandle++;
            g_vm->globals.insert(handle);
            // The class name is copied to the new handle so that method lookup still works through
            // the global reference after the local one is deleted. Objects that are not classes,
            // such as the loader, have no name to copy.
            if (g_vm->classHandles.count(reinterpret_cast<uintptr_t>(object)))
                g_vm->classHandles[handle] = g_vm->classHandles[reinterpret_cast<uintptr_t>(object)];
            return reinterpret_cast<jobject>(handle);
        };
        table.DeleteGlobalRef = [](JNIEnv*, jobject object) {
            g_vm->globals.erase(reinterpret_cast<uintptr_t>(object));
        };
        table.GetStaticMethodID = [](JNIEnv*, jclass cls, const char* name, const char* sig) -> jmethodID {
            EXPECT_FALSE(g_vm->pending) << "JNI call with an exception pending";
            const std::string& className = g_vm->classHandles[reinterpret_cast<uintptr_t>(cls)];
            // A method ID is the index plus one, since ID 0 would read as "not found". The first
            // method gets ID 1, and call() subtracts the one again.
            for (size_t i = 0; i < g_vm->methods.size(); ++i) {
                const auto& m = g_vm->methods[i];
                if (m.className == className && m.name == name && m.signature == sig)
                    return reinterpret_cast<jmethodID>(i + 1);
            }
            g_vm->pending = true;  // NoSuchMethodError
            return nullptr;
        };
        // The explicit length, not a terminator, bounds the copy, so embedded zeros survive. Each
        // success adds a local reference the caller must release; a refusal returns null with an
        // exception pending, as JNI does.
        table.NewString = [](JNIEnv*, const jchar* chars, jsize length) -> jstring {
            if (g_vm->refuseNewString) {
                g_vm->pending = true;  // OutOfMemoryError
                return nullptr;
            }
            uintptr_t handle = g_vm->nextHandle++;
            g_vm->locals.insert(handle);
            g_vm->strings[handle] =
                std::u16string(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
            return reinterpret_cast<jstring>(handle);
        };
        // Going through NewString means refuseNewString and the local reference count apply here
        // too.
        table.NewStringUTF = [](JNIEnv* jni, const char* text) -> jstring {
            std::u16string utf16(text, text + std::strlen(text));  // ASCII class names only
            return jni->functions->NewString(jni, reinterpret_cast<const jchar*>(utf16.data()),
                                             static_cast<jsize>(utf16.size()));
        };
        // The length is in UTF-16 units, not characters: "Ninja 🥷" has 8, six for the ASCII part
        // and two for the surrogate pair.
        table.GetStringLength = [](JNIEnv*, jstring s) -> jsize {
            return static_cast<jsize>(g_vm->strings[reinterpret_cast<uintptr_t>(s)].size());
        };
        table.GetStringRegion = [](JNIEnv*, jstring s, jsize start, jsize length, jchar* out) {
            const auto& text = g_vm->strings[reinterpret_cast<uintptr_t>(s)];
            std::memcpy(out, text.data() + start, static_cast<size_t>(length) * sizeof(jchar));
        };
        table.CallStaticVoidMethodA = [](JNIEnv*, jclass, jmethodID id, const jvalue* args) { g_vm->call(id, args); };
        // For a throwing method the configured answer still comes back, so "broken" returns
        // JNI_TRUE with an exception pending. A caller that trusted the value without checking for
        // the exception would report success.
        table.CallStaticBooleanMethodA = [](JNIEnv*, jclass, jmethodID id, const jvalue* args) -> jboolean {
            auto answer = g_vm->call(id, args);
            return std::holds_alternative<bool>(answer) && std::get<bool>(answer) ? JNI_TRUE : JNI_FALSE;
        };
        table.CallStaticIntMethodA = [](JNIEnv*, jclass, jmethodID id, const jvalue* args) -> jint {
            auto answer = g_vm->call(id, args);
            return std::holds_alternative<int32_t>(answer) ? std::get<int32_t>(answer) : 0;
        };
        table.CallStaticObjectMethodA = [](JNIEnv* jni, jclass, jmethodID id, const jvalue* args) -> jobject {
            auto answer = g_vm->call(id, args);
            if (!std::holds_alternative<std::string>(answer) || g_vm->pending) return nullptr;
            std::u16string utf16 = kb::utf8ToUtf16(std::get<std::string>(answer));
            return jni->functions->NewString(jni, reinterpret_cast<const jchar*>(utf16.data()),
                                             static_cast<jsize>(utf16.size()));
        };
        // The application class loader: Class.getClassLoader() and ClassLoader.loadClass(name).
        table.GetObjectClass = [](JNIEnv*, jobject) -> jclass {
            // The object is ignored, which is why a test can pass a made-up activity reference.
            return static_cast<jclass>(g_vm->newClass("com/velmora/kobrisk/AppActivity"));
        };
        table.GetMethodID = [](JNIEnv*, jclass, const char* name, const char*) -> jmethodID {
            return reinterpret_cast<jmethodID>(std::strcmp(name, "getClassLoader") == 0 ? 1001 : 1002);
        };
        // ID 1001 returns the loader as a new local reference; the other ID loads a class.
        // loadClass takes dotted names while classes holds slashed ones, so
        // "com.velmora.kobrisk.AppWrapper" is turned into "com/velmora/kobrisk/AppWrapper" before
        // the lookup.
        table.CallObjectMethodA = [](JNIEnv*, jobject, jmethodID id, const jvalue* args) -> jobject {
            if (reinterpret_cast<uintptr_t>(id) == 1001) {
                uintptr_t handle = g_vm->nextHandle++;
                g_vm->locals.insert(handle);
                return reinterpret_cast<jobject>(handle);
            }
            std::u16string dotted = g_vm->strings[reinterpret_cast<uintptr_t>(args[0].l)];
            std::string name(dotted.begin(), dotted.end());
            // Recorded before the lookup, so names that fail to load appear as well.
            g_vm->loaderClassesLoaded += name + ";";
            for (auto& c : name)
                if (c == '.') c = '/';
            if (!g_vm->classes.count(name)) {
                g_vm->pending = true;  // ClassNotFoundException
                return nullptr;
            }
            return g_vm->newClass(name);
        };
        env.functions = &table;

        invoke.GetEnv = [](JavaVM*, void** out, jint) -> jint {
            if (!g_vm->attached.count(std::this_thread::get_id())) return JNI_EDETACHED;
            *out = &g_vm->env;
            return JNI_OK;
        };
        // Every thread is given the same env and nothing here is locked, so a test must not use
        // the fake from two threads at once.
        invoke.AttachCurrentThread = [](JavaVM*, void** out, void*) -> jint {
            g_vm->attached.insert(std::this_thread::get_id());
            *out = &g_vm->env;
            return JNI_OK;
        };
        invoke.DetachCurrentThread = [](JavaVM*) -> jint {
            g_vm->attached.erase(std::this_thread::get_id());
            ++g_vm->detaches;
            return JNI_OK;
        };
        vm.functions = &invoke;
    }
    ~FakeVm() { g_vm = nullptr; }

    // Each lookup makes a new local reference even for a class seen before, so a caller that looks
    // up a class repeatedly has one reference to release per lookup.
    jobject newClass(const std::string& name) {
        uintptr_t handle = nextHandle++;
        locals.insert(handle);
        classHandles[handle] = name;
        return reinterpret_cast<jobject>(handle);
    }

    // The raw jvalue array carries no count or types, so the method's own signature decides how
    // many entries are read and which are strings. The parse result is used unchecked, so
    // signatures in methods must be ones MethodSignature accepts.
    PlatformValue call(jmethodID id, const jvalue* args) {
        EXPECT_FALSE(pending) << "JNI call with an exception pending";
        const FakeMethod& method = methods[reinterpret_cast<uintptr_t>(id) - 1];
        auto signature = kb::MethodSignature::parse(method.signature);
        FakeCall call{method.name, {}, {}};
        for (size_t i = 0; i < signature->parameters.size(); ++i) {
            call.args.push_back(args[i]);
            if (signature->parameters[i] == kb::PlatformType::String) {
                auto handle = reinterpret_cast<uintptr_t>(args[i].l);
                // Catches a bridge that releases its strings before the Java call has returned.
                EXPECT_TRUE(locals.count(handle)) << "string argument is not a live reference";
                call.strings.push_back(strings[handle]);
            }
        }
        calls.push_back(call);
        // The call is recorded before the exception is raised, so a throwing method still counts
        // as called.
        if (method.throws) pending = true;
        return method.answer;
    }
};

constexpr const char* kApp = "com/velmora/kobrisk/AppWrapper";

class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        fake.classes = {kApp, "java/lang/Class", "java/lang/ClassLoader"};
        // "broken" answers true and throws, so a result of false can only come from the bridge
        // noticing the exception.
        fake.methods = {
            {kApp, "showShareDialog", "(Ljava/lang/String;Ljava/lang/String;)V", std::monostate{}},
            {kApp, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z", true},
            {kApp, "count", "(IZF)I", int32_t{42}},
            {kApp, "name", "()Ljava/lang/String;", std::string("Ninja 🥷")},
            {kApp, "broken", "(Ljava/lang/String;)Z", true, /*throws=*/true},
        };
    }
    FakeVm fake;
    // Takes the address of fake.vm, so fake must stay declared above it: it is then built first
    // and destroyed last.
    kb::JniPlatformBridge bridge{&fake.vm};
};

TEST_F(JniBridge, StringsGoOverAsUtf16AndEveryLocalReferenceIsReleased) {
    auto result = bridge.callStaticMethod(kApp, "showShareDialog", "(Ljava/lang/String;Ljava/lang/String;)V",
                                          {std::string("I got 5 scores! 🥷 ở"), std::string()});
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(*result));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].strings, (std::vector<std::u16string>{u"I got 5 scores! 🥷 ở", u""}));
    EXPECT_NE(fake.calls[0].args[1].l, nullptr);  // an empty path is an empty string, not null
    // Both string arguments and the class reference have to be gone by now, not just the strings.
    EXPECT_TRUE(fake.locals.empty());

    EXPECT_EQ(bridge.callStaticMethod(kApp, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                      {std::string("database/gamedb"), std::string("/data/gamedb")}),
              PlatformValue{true});
    auto counted = bridge.callStaticMethod(kApp, "count", "(IZF)I", {int32_t{-7}, true, 2.5f});
    EXPECT_EQ(counted, PlatformValue{int32_t{42}});
    EXPECT_EQ(fake.calls.back().args[0].i, -7);
    EXPECT_EQ(fake.calls.back().args[1].z, JNI_TRUE);
    EXPECT_FLOAT_EQ(fake.calls.back().args[2].f, 2.5f);
    EXPECT_EQ(bridge.callStaticMethod(kApp, "name", "()Ljava/lang/String;", {}),
              PlatformValue{std::string("Ninja 🥷")});
    EXPECT_TRUE(fake.locals.empty());
}

// Three different lookup failures: an unknown class, a known name with another signature, and an
// unknown name. The arguments fit the signatures given, so it is the lookup that fails. Each
// raises one exception, which gives the count of 3.
TEST_F(JniBridge, MissingClassOrMethodIsSilentAndLeavesNothingPending) {
    kbtest::LogCapture log;
    EXPECT_EQ(bridge.callStaticMethod("com/velmora/kobrisk/AdmobHelper", "showBannerAd", "()V", {}), std::nullopt);
    EXPECT_EQ(bridge.callStaticMethod(kApp, "copyFile", "(Ljava/lang/String;)Z", {std::string("x")}), std::nullopt);
    EXPECT_EQ(bridge.callStaticMethod(kApp, "openURL", "(Ljava/lang/String;)V", {std::string("x")}), std::nullopt);
    EXPECT_FALSE(fake.pending);
    EXPECT_EQ(fake.exceptionsCleared, 3);
    EXPECT_TRUE(fake.locals.empty());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(log.lines().empty());
}

// A method that throws yields false, the result kind's neutral value, while a call that could not
// be made yields nullopt. Only "broken" gets as far as the fake's call(), hence one recorded call
// at the end.
TEST_F(JniBridge, JavaExceptionsAndBadCallsCountAsFailures) {
    kbtest::LogCapture log;
    EXPECT_EQ(bridge.callStaticMethod(kApp, "broken", "(Ljava/lang/String;)Z", {std::string("a")}),
              PlatformValue{false});
    EXPECT_FALSE(fake.pending);
    EXPECT_EQ(log.count("threw"), 1u);

    // Arguments that do not fit never reach the VM.
    EXPECT_EQ(bridge.callStaticMethod(kApp, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z", {std::string("a")}),
              std::nullopt);
    // Now the arguments fit, but creating the Java strings fails, so the bridge must clear the
    // exception and give up before calling the method.
    fake.refuseNewString = true;
    EXPECT_EQ(bridge.callStaticMethod(kApp, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                      {std::string("a"), std::string("b")}),
              std::nullopt);
    EXPECT_FALSE(fake.pending);
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_TRUE(fake.locals.empty());
}

TEST_F(JniBridge, ApplicationClassLoaderAndThreadsTheVmDidNotStart) {
    bridge.useClassLoaderOf(&fake.env, reinterpret_cast<jobject>(uintptr_t{999}));
    // The loader has to outlive this call and serve other threads, which a local reference cannot
    // do; one global is kept and all locals are released.
    EXPECT_EQ(fake.globals.size(), 1u);
    EXPECT_TRUE(fake.locals.empty());

    std::optional<PlatformValue> fromWorker;
    std::thread worker([&] {
        fromWorker = bridge.callStaticMethod(kApp, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                             {std::string("a"), std::string("b")});
    });
    // Joining first makes it sound to read fromWorker and the fake's unlocked state from this
    // thread.
    worker.join();
    EXPECT_EQ(fromWorker, PlatformValue{true});
    EXPECT_EQ(fake.loaderClassesLoaded, "com.velmora.kobrisk.AppWrapper;");
    EXPECT_EQ(fake.detaches, 1);  // the worker was attached for the call and detached at its end
    // This time the failure comes from loadClass rather than FindClass, and its exception must be
    // cleared just the same.
    EXPECT_EQ(bridge.callStaticMethod("com/velmora/kobrisk/Nope", "x", "()V", {}), std::nullopt);
    EXPECT_FALSE(fake.pending);
    EXPECT_TRUE(fake.locals.empty());
}

}  // namespace
