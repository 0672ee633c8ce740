// The Android bridge in a real Java VM. The process starts one VM with -Xcheck:jni and catches
// everything the VM prints; the Java stand-ins of the application's classes record each call,
// and they are loaded through their own class loader as the application's classes are on Android.
// Every test fails when the VM printed anything while it ran.
#include "JniPlatformBridge.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"
#include "services/GameServiceHelper.h"
#include "services/NativeBridge.h"

// The VM takes SIGSEGV for its own null checks; an AddressSanitizer build must let it.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    // The first two options leave SIGSEGV to the VM's own handler. The last turns off the leak
    // report at exit, when the VM, which is never destroyed here, still holds its memory.
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

using kb::PlatformValue;

constexpr const char* kCalls = "com/velmora/kobrisk/standin/Calls";
constexpr const char* kEcho = "com/velmora/kobrisk/standin/Echo";

// Guards g_vmOutput, since the VM may print from one thread while a test reads on another.
std::mutex g_outputMutex;
std::string g_vmOutput;  // everything the VM printed

// The VM calls this in place of vfprintf. The text is formatted twice, first to learn its length
// and then to write it, each time from a fresh va_copy, because a va_list is spent once vsnprintf
// has walked it. The original args stays unread for the final vfprintf.
extern "C" jint catchVmOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        // One byte more than the length, for the terminator that vsnprintf writes; the append
        // below leaves it out.
        std::vector<char> text(static_cast<size_t>(length) + 1);
        va_copy(copy, args);
        std::vsnprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        std::lock_guard<std::mutex> lock(g_outputMutex);
        g_vmOutput.append(text.data(), static_cast<size_t>(length));
    }
    return std::vfprintf(stream, format, args);  // still shown in the test's output
}

// Returns a copy made under the lock, so callers can measure and cut it while the VM goes on
// printing.
std::string vmOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_vmOutput;
}

// After a failed start vm is null and error says why. A JNIEnv is valid only on its own thread, so
// env may be used only on the thread that made the first call to theVm.
struct Vm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    std::string error;
};

// One VM per process (a process cannot start a second one); it lives until the process ends.
Vm& theVm() {
    // Runs inside the initialiser of a static, so the first test to ask starts the VM. A failure
    // is kept as well: later tests get the same error instead of a second attempt.
    static Vm vm = [] {
        Vm made;
        // The options hold only a pointer into this string, so it has to live until
        // JNI_CreateJavaVM returns.
        std::string classPath = std::string("-Djava.class.path=") + KOBRISK_JAVA_HOST_CLASSES;
        std::vector<JavaVMOption> options(5);
        options[0].optionString = const_cast<char*>(classPath.c_str());
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("-Xrs");  // the test keeps its own signals
        options[3].optionString = const_cast<char*>("-XX:+UseSerialGC");
        options[4].optionString = const_cast<char*>("vfprintf");
        options[4].extraInfo = reinterpret_cast<void*>(&catchVmOutput);
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        // An option the VM does not know makes the start fail rather than being dropped, so the
        // tests cannot run without the JNI checks they depend on.
        args.ignoreUnrecognized = JNI_FALSE;
        jint status = JNI_CreateJavaVM(&made.vm, reinterpret_cast<void**>(&made.env), &args);
        if (status != JNI_OK) {
            made.vm = nullptr;
            made.error = "JNI_CreateJavaVM failed with " + std::to_string(status);
        }
        return made;
    }();
    return vm;
}

// "\"text\"[UTF-16 length/code points]", as the Java recorder writes a string; counted from the
// UTF-8 bytes without the bridge's own conversion.
std::string described(const std::string& utf8) {
    // Bytes of the form 10xxxxxx continue a character and are skipped. A lead byte from 0xF0 up
    // starts a four-byte character, which takes two UTF-16 units. For "a" followed by U+1F977 that
    // makes three units and two code points, written [3/2].
    size_t codePoints = 0, utf16 = 0;
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) == 0x80) continue;
        ++codePoints;
        utf16 += byte >= 0xF0 ? 2 : 1;
    }
    return "\"" + utf8 + "\"[" + std::to_string(utf16) + "/" + std::to_string(codePoints) + "]";
}

// Gives each test its own activity and bridge on the one shared VM. The bridge is also installed
// for the process, so the kobrisk service functions reach the same Java classes as the fixture's
// own call().
class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        Vm& vm = theVm();
        ASSERT_NE(vm.vm, nullptr) << vm.error;
        env = vm.env;
        // Marked before the activity and the bridge are made, so a warning printed during set-up
        // counts against the test too.
        outputBefore = vmOutput().size();
        activity = newActivity();
        ASSERT_NE(activity, nullptr);
        bridge = std::make_shared<kb::JniPlatformBridge>(vm.vm);
        bridge->useClassLoaderOf(env, activity);
        installed = std::make_unique<kb::ScopedPlatformBridge>(bridge);
        // This is the first call through the new bridge, so a loader that did not take effect
        // stops the test here, before its body runs.
        ASSERT_TRUE(call(kCalls, "reset", "()V").has_value()) << "the stand-ins are not reachable";
    }

    void TearDown() override {
        // env is set only once the VM is known to exist; when it is null there is nothing to undo.
        if (!env) return;
        // -Xcheck:jni reports a missed exception check at the next JNI call; make one.
        jclass object = env->FindClass("java/lang/Object");
        env->DeleteLocalRef(object);
        EXPECT_FALSE(env->ExceptionCheck());
        // Uninstalled first, so that no service function can reach the bridge while it and the
        // activity go away. The output is compared last, which lets warnings from this clean-up
        // fail the test as well.
        installed.reset();
        bridge.reset();
        if (activity) env->DeleteGlobalRef(activity);
        EXPECT_EQ(vmOutput().substr(outputBefore), "") << "the VM printed warnings";
    }

    // An instance of the stand-in activity, its class loaded by its own class loader.
    jobject newActivity() {
        jclass launcher = env->FindClass("kobrisk/jvmtest/Launcher");
        if (!launcher) {
            env->ExceptionDescribe();
            return nullptr;
        }
        jmethodID make = env->GetStaticMethodID(launcher, "newActivity", "(Ljava/lang/String;)Ljava/lang/Object;");
        jstring folder = env->NewStringUTF(KOBRISK_JAVA_APP_CLASSES);
        jobject local = make ? env->CallStaticObjectMethod(launcher, make, folder) : nullptr;
        // The result of a call that threw must not be used, hence the null. ExceptionDescribe also
        // clears the exception, so the JNI calls below are allowed again.
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            local = nullptr;
        }
        // A local reference is tied to this thread and is deleted below; the global one keeps the
        // activity alive until TearDown releases it.
        jobject global = local ? env->NewGlobalRef(local) : nullptr;
        // No Java method called this code, so there is no return to Java that would free the local
        // references; they would pile up from test to test.
        for (jobject ref : {static_cast<jobject>(launcher), static_cast<jobject>(folder), local})
            if (ref) env->DeleteLocalRef(ref);
        return global;
    }

    // Goes straight to the fixture's bridge, so a test sees the difference between nullopt and a
    // false or empty answer, which the service functions hide.
    std::optional<PlatformValue> call(const char* className, const char* method, const char* signature,
                                      std::vector<PlatformValue> args = {}) {
        return bridge->callStaticMethod(className, method, signature, args);
    }

    // The calls the stand-ins recorded since the last look.
    std::string takeCalls() {
        auto lines = call(kCalls, "take", "()Ljava/lang/String;");
        // The fallback text matches no recorded line and is not empty, so a failed call cannot
        // pass for an empty record.
        return lines && std::holds_alternative<std::string>(*lines) ? std::get<std::string>(*lines) : "<no answer>";
    }
    // javaCall is the short class name and the method, such as "AppWrapper.copyFile", without the
    // package path or the signature.
    void answer(const std::string& javaCall, bool value) {
        call(kCalls, "setAnswer", "(Ljava/lang/String;Z)V", {javaCall, value});
    }
    // Affects one call only: the call after it works again, which the exception test relies on.
    void failNext(const std::string& javaCall) { call(kCalls, "failNext", "(Ljava/lang/String;)V", {javaCall}); }

    JNIEnv* env = nullptr;
    jobject activity = nullptr;
    std::shared_ptr<kb::JniPlatformBridge> bridge;

private:
    size_t outputBefore = 0;
    std::unique_ptr<kb::ScopedPlatformBridge> installed;
};

// Runs one service function at a time and compares the whole record after it, so an extra or
// missing Java call fails just as a wrong argument does.
TEST_F(JvmBridge, EveryServiceCallReachesItsJavaMethodWithItsArguments) {
    using kobrisk::GameServiceHelper;
    const std::string toast = "Press Back again to leave \xF0\x9F\xA5\xB7";  // U+1F977 ninja, outside the BMP
    const std::string share =
        "3 \xE2\x98\x85 on level 7 \xF0\x9D\x84\x9E \xC3\xA7"
        "a";  // ★, U+1D11E, ç
    const std::string url = "https://play.example/store/apps/details?id=com.velmora.kobrisk";
    const std::string from = "gamedb";
    const std::string to = "/data/user/0/com.velmora.kobrisk/files/gamedb";
    const std::string id = "CgkI7dC0xKIFEAIQAQ";

    struct Case {
        const char* name;
        std::function<void()> run;
        std::string recorded;
    };
    // In the incrementAchievement_helper case the record holds the id and 7 but not 70.0f: the
    // third argument does not reach the Java method.
    const std::vector<Case> cases = {
        {"showBannerAd", [] { kobrisk::showBannerAd(); }, "AdmobHelper.showBannerAd()"},
        {"hideBannerAd", [] { kobrisk::hideBannerAd(); }, "AdmobHelper.hideBannerAd()"},
        {"showInterstitialAd", [] { kobrisk::showInterstitialAd(); }, "AdmobHelper.showInterstitialAd()"},
        {"showInterstitialAdWithRate(100)", [] { kobrisk::showInterstitialAdWithRate(100); },
         "AdmobHelper.showInterstitialAd()"},
        {"facebookAd::showInterstitialAd", [] { kobrisk::facebookAd::showInterstitialAd(); },
         "FacebookAdHelper.showInterstitialAd()"},
        {"showToast", [&] { kobrisk::showToast(toast); }, "AppWrapper.showToast(" + described(toast) + ")"},
        {"showShareDialog with no image", [&] { kobrisk::showShareDialog(share, ""); },
         "AppWrapper.showShareDialog(" + described(share) + ", \"\"[0/0])"},
        {"openURL", [&] { kobrisk::openURL(url); }, "AppWrapper.openURL(" + described(url) + ")"},
        {"copyFile", [&] { kobrisk::copyFile(from.c_str(), to.c_str()); },
         "AppWrapper.copyFile(" + described(from) + ", " + described(to) + ")"},
        {"unlockAchievement_helper", [&] { GameServiceHelper::unlockAchievement_helper(id); },
         "MGoogleGameServiceHelper.unlockAchievement(" + described(id) + ")"},
        {"incrementAchievement_helper", [&] { GameServiceHelper::incrementAchievement_helper(id, 7, 70.0f); },
         "MGoogleGameServiceHelper.incrementAchievement(" + described(id) + ", 7)"},
        {"submitScoreToLeaderBoard", [] { GameServiceHelper::submitScoreToLeaderBoard(2147483647); },
         "MGoogleGameServiceHelper.submitScoreToLeaderBoard(2147483647)"},
        {"showLeaderBoard", [] { GameServiceHelper::showLeaderBoard(); }, "MGoogleGameServiceHelper.showLeaderBoard()"},
        {"showAchievements", [] { GameServiceHelper::showAchievements(); },
         "MGoogleGameServiceHelper.showAchievements()"},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(takeCalls(), c.recorded + "\n") << c.name;
    }
    // The draw runs from 0 to 99 and must be below the rate. The 100 in the table is therefore
    // certain to show the ad and the 0 here certain not to, which keeps both checks free of
    // chance.
    kobrisk::showInterstitialAdWithRate(0);
    EXPECT_EQ(takeCalls(), "") << "a rate of 0 never shows the ad";
}

TEST_F(JvmBridge, BooleanAnswersComeBackFromJava) {
    using kobrisk::GameServiceHelper;
    // False alone would prove nothing, since callPlatformStaticBoolean also returns false for a
    // missing method; only the true round shows that the answer really travels back.
    for (bool value : {true, false}) {
        answer("AppWrapper.copyFile", value);
        answer("MGoogleGameServiceHelper.unlockAchievement", value);
        answer("MGoogleGameServiceHelper.incrementAchievement", value);
        EXPECT_EQ(kobrisk::copyFile("gamedb", "/tmp/gamedb"), value);
        EXPECT_EQ(GameServiceHelper::unlockAchievement_helper("id"), value);
        EXPECT_EQ(GameServiceHelper::incrementAchievement_helper("id", 1, 10.0f), value);
    }
}

TEST_F(JvmBridge, ResultsOfEveryKindComeBack) {
    const std::string music =
        "a\xF0\x9D\x84\x9E"
        "b\xF0\x9F\xA5\xB7";  // a, U+1D11E, b, U+1F977
    const std::string reversed =
        "\xF0\x9F\xA5\xB7"
        "b\xF0\x9D\x84\x9E"
        "a";  // pairs kept whole
    // The argument and result types matter as much as the values: variants holding different
    // alternatives are unequal, so a result of the wrong kind fails even when its number is right.
    struct Case {
        const char* method;
        const char* signature;
        std::vector<PlatformValue> args;
        PlatformValue expected;
    };
    // Java's int addition wraps, so INT_MAX + 1 must arrive as INT_MIN. 1.5 * -3 is exactly -4.5
    // in binary, so comparing floats for equality is sound here.
    const std::vector<Case> cases = {
        {"sum", "(II)I", {int32_t{-7}, int32_t{3}}, int32_t{-4}},
        {"sum", "(II)I", {int32_t{INT_MAX}, int32_t{1}}, int32_t{INT_MIN}},
        {"scale", "(FI)F", {1.5f, int32_t{-3}}, -4.5f},
        {"flip", "(Z)Z", {true}, false},
        {"flip", "(Z)Z", {false}, true},
        {"reverse", "(Ljava/lang/String;)Ljava/lang/String;", {music}, reversed},
        {"reverse", "(Ljava/lang/String;)Ljava/lang/String;", {std::string()}, std::string()},
        {"nothing", "()Ljava/lang/String;", {}, std::string()},  // a null String arrives as ""
    };
    for (const Case& c : cases) {
        auto result = call(kEcho, c.method, c.signature, c.args);
        ASSERT_TRUE(result.has_value()) << c.method << c.signature;
        EXPECT_EQ(*result, c.expected) << c.method << c.signature;
    }
}

TEST_F(JvmBridge, JavaExceptionIsClearedAndReported) {
    kbtest::LogCapture log;
    // With the answer set to true, the false expected below can only come from the exception.
    answer("AppWrapper.copyFile", true);
    failNext("AppWrapper.copyFile");
    EXPECT_FALSE(kobrisk::copyFile("gamedb", "/tmp/gamedb")) << "a call that threw counts as failed";
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(log.count("AppWrapper.copyFile threw"), 1u);
    EXPECT_TRUE(kobrisk::copyFile("gamedb", "/tmp/gamedb")) << "the VM works on after the exception";

    failNext("AppWrapper.showToast");
    kobrisk::showToast("boom");
    EXPECT_EQ(log.count("AppWrapper.showToast threw"), 1u);

    // The bridge still returns a value for a method that was found but threw; nullopt is kept for
    // one that could not be found.
    auto result = call(kEcho, "fail", "(I)I", {int32_t{3}});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, PlatformValue(int32_t{0})) << "the zero of the result kind";
    EXPECT_FALSE(env->ExceptionCheck());
    // A call that threw is recorded too, so copyFile appears twice, once failed and once repeated.
    // "/tmp/gamedb" is five characters longer than "gamedb", hence 11 against 6.
    EXPECT_EQ(takeCalls(),
              "AppWrapper.copyFile(\"gamedb\"[6/6], \"/tmp/gamedb\"[11/11])\n"
              "AppWrapper.copyFile(\"gamedb\"[6/6], \"/tmp/gamedb\"[11/11])\n"
              "AppWrapper.showToast(\"boom\"[4/4])\n");
}

TEST_F(JvmBridge, MissingClassesAndMethodsAreSilent) {
    kbtest::LogCapture log;
    // EXPECT_FALSE on the optional asks for nullopt, not for a false answer. JNI raises an
    // exception for a failed lookup, so the check further down shows that the bridge cleared it.
    // The signature is part of the lookup, so a right name with a wrong type is missing as well.
    EXPECT_FALSE(call("com/velmora/kobrisk/NoSuchHelper", "showBannerAd", "()V"));
    EXPECT_FALSE(call("com/velmora/kobrisk/AdmobHelper", "noSuchMethod", "()V"));
    EXPECT_FALSE(call("com/velmora/kobrisk/AdmobHelper", "showBannerAd", "()Z")) << "wrong result kind";
    EXPECT_FALSE(call("com/velmora/kobrisk/AppWrapper", "showToast", "(I)V", {int32_t{1}})) << "wrong parameter";
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(JvmBridge, ThreadsTheVmDidNotStartAreAttachedAndDetached) {
    constexpr int kThreads = 4, kCallsEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kCallsEach; ++i) kobrisk::showToast("worker \xF0\x9F\xA5\xB7");
        });
    for (auto& thread : threads) thread.join();
    // Read after the joins, so the record is complete. All lines are alike, so the order in which
    // the workers ran does not matter; 4 threads with 25 calls each must leave 100 of them.
    std::istringstream lines(takeCalls());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line, "AppWrapper.showToast(" + described("worker \xF0\x9F\xA5\xB7") + ")");
    EXPECT_EQ(count, kThreads * kCallsEach);
    // The workers have ended by now, so a caller that Java still counts as alive would be one that
    // was never detached.
    auto alive = call(kCalls, "lastCallerAlive", "()Z");
    ASSERT_TRUE(alive.has_value());
    EXPECT_EQ(*alive, PlatformValue(false)) << "a thread the bridge attached is detached when it ends";
}

TEST_F(JvmBridge, ApplicationClassesAreFoundOnlyThroughTheActivitysClassLoader) {
    // This bridge is not given the activity's loader, which is the only difference from the
    // fixture's bridge.
    auto plain = std::make_shared<kb::JniPlatformBridge>(theVm().vm);
    EXPECT_FALSE(plain->callStaticMethod(kCalls, "take", "()Ljava/lang/String;", {}))
        << "the stand-ins are not on the system class path";
    std::optional<PlatformValue> fromWorker;
    // Joined at once, so fromWorker is written before it is read.
    std::thread([&] { fromWorker = bridge->callStaticMethod(kCalls, "take", "()Ljava/lang/String;", {}); }).join();
    EXPECT_TRUE(fromWorker.has_value()) << "a worker thread finds them through the activity's loader";
}

TEST_F(JvmBridge, ManyCallsKeepNoLocalReferences) {
    // -Xcheck:jni warns once a thread holds more local references than it planned for (TearDown
    // fails on the warning); a leak of one per call shows long before this ends.
    for (int i = 0; i < 300; ++i) {
        // The three calls cover strings going in, strings going both ways and a string only coming
        // back. The last one also empties the record in each round.
        kobrisk::showShareDialog("score \xF0\x9F\xA5\xB7", "/sdcard/shot.png");
        call(kEcho, "reverse", "(Ljava/lang/String;)Ljava/lang/String;", {std::string("ab")});
        call(kCalls, "take", "()Ljava/lang/String;");
    }
}

// The checks above rely on the VM printing -Xcheck:jni warnings into the captured output.
TEST(JvmChecks, WarningsOfTheCheckedVmAreCaught) {
    // A plain TEST rather than a JvmBridge one, because that fixture's TearDown would fail on the
    // warnings provoked here.
    Vm& vm = theVm();
    ASSERT_NE(vm.vm, nullptr) << vm.error;
    JNIEnv* env = vm.env;
    size_t before = vmOutput().size();
    // The VM raises a thread's planned capacity to what it saw when it warned: hold more each time.
    static int rounds = 0;
    // Counts the runs within one process: the first holds 40 references, a repeat 80, then 120.
    const int holding = 40 * ++rounds;
    std::vector<jobject> leaked;
    for (int i = 0; i < holding; ++i) leaked.push_back(env->NewStringUTF("leak"));
    jclass system = env->FindClass("java/lang/System");
    jmethodID hash = env->GetStaticMethodID(system, "identityHashCode", "(Ljava/lang/Object;)I");
    // One call serves both warnings: it is made while the references are still held, and no
    // exception check follows it before the next FindClass.
    env->CallStaticIntMethod(system, hash, system);
    jclass unchecked = env->FindClass("java/lang/String");  // no ExceptionCheck after the call
    // Makes up for the skipped check before the clean-up calls.
    env->ExceptionCheck();
    std::string printed = vmOutput().substr(before);
    EXPECT_NE(printed.find("JNI local refs"), std::string::npos) << printed;
    EXPECT_NE(printed.find("without checking exceptions"), std::string::npos) << printed;
    for (jobject ref : leaked) env->DeleteLocalRef(ref);
    env->DeleteLocalRef(unchecked);
    env->DeleteLocalRef(system);
}

}  // namespace
